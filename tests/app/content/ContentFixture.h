/*
 * Adds a download handler to the app world and offers helpers that build account content in
 * memory, so a test can do without a server. Content is put together from the inside out, packages
 * into versions and versions into a theme, and FeedAccount then places it in GlobalData, where the
 * code under test looks for it. The remaining helpers read back what that code did: the queued
 * files, the text on disk and the newest dialog.
 */
#pragma once

#include "tests/app/ui/AppUiFixture.h"
#include "src/content/BundleManager.h"
#include "src/content/BundleVersionChecker.h"
#include "src/content/DownloadFileHandler.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pagelift::test {

// The app world with its dialogs and a download handler in the scene, and
// the account content fed directly into GlobalData.
class ContentTest : public AppUiTest {
protected:
    ContentTest()
    {
        BootWithoutServer();
        handler = GameObject::Create("DownloadFileHandler")->AddComponent<DownloadFileHandler>();
    }

    // The default status 1 is a channel that accounts with status 1 or 3 can see. The path names a
    // server that is not expected to answer, so these packages suit tests of the queue and not of
    // the transfer.
    static Package MakePackage(std::string fileName, std::string version, int status = 1)
    {
        Package package;
        package.fileName = std::move(fileName);
        package.version = std::move(version);
        package.status = status;
        package.fileSize = 1024;
        package.path = "http://127.0.0.1:1/files/" + package.fileName;
        return package;
    }

    static Version MakeVersion(std::string text, std::vector<Package> packages)
    {
        Version version;
        version.version = std::move(text);
        version.packages = std::move(packages);
        return version;
    }

    // Makes `theme` the account's only theme and the current one.
    static std::shared_ptr<Theme> FeedAccount(Theme theme, int accountStatus = 3)
    {
        auto shared = std::make_shared<Theme>(std::move(theme));
        GlobalData& global = GlobalData::Instance();
        global.userContent = "{}";
        // Replaces the whole dictionary, so a theme fed earlier is gone. The dictionary and
        // currentTheme then share one object, and a change made through one shows in the other.
        global.userContentDic.emplace();
        (*global.userContentDic)[shared->name] = shared;
        global.userInfo = std::make_shared<User>();
        global.userInfo->status = accountStatus;
        global.currentTheme = shared;
        return shared;
    }

    static Theme MakeTheme(int themeId, std::vector<Version> versions)
    {
        Theme theme;
        theme.themeId = themeId;
        // The name doubles as the key in the account's dictionary: theme 7 is stored under
        // "theme7".
        theme.name = "theme" + std::to_string(themeId);
        theme.versions = std::move(versions);
        return theme;
    }

    std::vector<std::string> QueuedNames() const
    {
        // Keeps the order of the queue, so comparisons also check in which order files will be
        // fetched.
        std::vector<std::string> names;
        for (const FileDownload& file : handler->FilesToDownload())
            names.push_back(file.target.filename().string());
        return names;
    }

    static std::string ReadText(const std::filesystem::path& path)
    {
        // Binary mode keeps line ends as they are on disk, which the exact comparisons need. A
        // file that cannot be opened reads as empty text and raises no error.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        // Opening a stream does not create folders, so they are made first. The stream is a
        // temporary that replaces any earlier content and closes at the end of the statement, so
        // the file is complete for the next read.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string NewestBody()
    {
        GenericModal* dialog = NewestDialog();
        return dialog ? TextOf(dialog->m_Body) : std::string();
    }

    DownloadFileHandler* handler = nullptr;
};

} // namespace pagelift::test
