#include "tests/app/content/ContentFixture.h"
#include "tests/app/content/ContentServer.h"
#include "tests/app/scan/ScanServer.h"
#include "tests/support/LogCapture.h"

namespace pagelift::test {
namespace {

// Downloads of the demo account's theme "ocean" (id 1) from the devserver's
// own fixture themes.
class DownloadFileHandlerTest : public ContentTest {
protected:
    DownloadFileHandlerTest() { theme = ContentServer::FeedDemoAccount(server, 1); }

    std::filesystem::path Folder() const { return BundleVersionChecker::ThemeFolder(1); }
    static std::filesystem::path Published(const std::string& name)
    {
        return DevServer::SourceDir() / "fixtures" / "themes" / "ocean" / "1" / name;
    }

    // Checks, agrees to the download through the dialog, and waits until it ended.
    void CheckAndDownload()
    {
        BundleVersionChecker checker;
        ASSERT_TRUE(checker.CheckVersion(false));
        if (handler->AdditionalResourceCount() == 0)
            return;
        handler->AskForPermission({}, {});
        driver.Seconds(1);
        ASSERT_TRUE(driver.Click("Button1")); // "Download"
        ASSERT_TRUE(RunUntil([&] { return !handler->IsDownloading(); }));
        driver.Seconds(1);
    }

    std::vector<std::string> ErrorNotices() const
    {
        std::vector<std::string> notices;
        for (Modal* modal : ModalManager::OpenModals()) {
            auto* dialog = dynamic_cast<GenericModal*>(modal);
            if (dialog && TextOf(dialog->m_Body) == "Error while loading.")
                notices.push_back(TextOf(dialog->m_Body));
        }
        return notices;
    }

    bool StoredAsPublished(const std::string& name) const
    {
        return std::filesystem::exists(Folder() / name) && ReadText(Folder() / name) == ReadText(Published(name));
    }

    // No temporary file of a download is left in the theme folder.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::vector<std::string> all = { "android_bundle.thmarc", "database.xml", "database.dat" };
    DevServer server;
    std::shared_ptr<Theme> theme;
};

TEST_F(DownloadFileHandlerTest, AFirstRunStoresEveryPackageInOrderAndASecondFetchesNothing)
{
    ASSERT_TRUE(theme);
    LogCapture log;
    CheckAndDownload();
    for (const std::string& name : all)
        EXPECT_TRUE(StoredAsPublished(name)) << name;
    EXPECT_EQ(ReadText(Folder() / "version.txt"), "android_bundle.thmarc:1\ndatabase.xml:1\ndatabase.dat:1\n");
    EXPECT_EQ(FolderNames(), (std::vector<std::string> { "android_bundle.thmarc", "database.dat", "database.xml", "version.txt" }));
    std::vector<std::string> fetched;
    for (const auto& line : log.Lines()) {
        for (const std::string& name : all) {
            if (line.text.starts_with("[DownloadFileHandler] C_DownloadAsset: http") && line.text.ends_with("/" + name))
                fetched.push_back(name);
        }
    }
    EXPECT_EQ(fetched, all);
    EXPECT_TRUE(ErrorNotices().empty());
    EXPECT_EQ(ModalManager::Count(), 0) << "the loading dialog closed";

    BundleVersionChecker again;
    ASSERT_TRUE(again.CheckVersion(false));
    EXPECT_EQ(handler->AdditionalResourceCount(), 0);

    // A stored line of another version fetches exactly that file again.
    WriteText(Folder() / "version.txt", "android_bundle.thmarc:1\ndatabase.xml:0.9\ndatabase.dat:1\n");
    BundleVersionChecker changed;
    ASSERT_TRUE(changed.CheckVersion(false));
    EXPECT_EQ(QueuedNames(), (std::vector<std::string> { "database.xml" }));
}

TEST_F(DownloadFileHandlerTest, AFailedFileAmongThreeGivesOneNoticeAndStoresTheOthers)
{
    ASSERT_TRUE(theme);
    ScanServer::SetFault(server, "/files/themes/1/1/database.xml", "error", 1);
    CheckAndDownload();
    EXPECT_EQ(ErrorNotices().size(), 1u);
    EXPECT_TRUE(StoredAsPublished("android_bundle.thmarc"));
    EXPECT_TRUE(StoredAsPublished("database.dat"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "database.xml")) << "an error page is never stored";
    EXPECT_EQ(ReadText(Folder() / "version.txt"), "android_bundle.thmarc:1\ndatabase.xml:\ndatabase.dat:1\n");

    handler->ClearQueue();
    BundleVersionChecker next;
    ASSERT_TRUE(next.CheckVersion(false));
    EXPECT_EQ(QueuedNames(), (std::vector<std::string> { "database.xml" }));
}

TEST_F(DownloadFileHandlerTest, FaultsNeverReplaceAStoredFileWithABadOne)
{
    ASSERT_TRUE(theme);
    struct Case {
        const char* mode; // a fault switch, or "foreign" for a URL on another origin
        bool stored;
    };
    const Case cases[] = { { "slow", true }, { "error", false }, { "drop", false }, { "foreign", false } };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Folder());
        // Version 0 of the archive is stored; the server has version 1.
        WriteText(Folder() / "version.txt", "android_bundle.thmarc:0\ndatabase.xml:1\ndatabase.dat:1\n");
        WriteText(Folder() / "android_bundle.thmarc", "the old archive");
        WriteText(Folder() / "database.xml", ReadText(Published("database.xml")));
        WriteText(Folder() / "database.dat", ReadText(Published("database.dat")));
        std::string path = "/files/themes/1/1/android_bundle.thmarc";
        if (std::string(c.mode) == "foreign") {
            // The same server under another name: the token must not go there,
            // so the server refuses the file.
            for (Version& version : theme->versions) {
                for (Package& package : version.packages)
                    package.path = "http://localhost:" + std::to_string(server.Port()) + path;
            }
        } else {
            // Every request: libcurl sends a request again once when a reused
            // connection drops before any answer.
            ScanServer::SetFault(server, path, c.mode, 0);
        }
        ModalManager::RemoveAll<Modal>(true);
        driver.Seconds(1);
        CheckAndDownload();
        EXPECT_EQ(StoredAsPublished("android_bundle.thmarc"), c.stored) << c.mode;
        EXPECT_EQ(ReadText(Folder() / "version.txt"),
            std::string("android_bundle.thmarc:") + (c.stored ? "1" : "0") + "\ndatabase.xml:1\ndatabase.dat:1\n")
            << c.mode;
        if (!c.stored) {
            EXPECT_EQ(ReadText(Folder() / "android_bundle.thmarc"), "the old archive") << c.mode;
            EXPECT_EQ(ErrorNotices().size(), 1u) << c.mode;
        }
        EXPECT_EQ(FolderNames().size(), 4u) << c.mode << ": no temporary file left";
        ContentServer::ClearFaults(server);
        ContentServer::FeedDemoAccount(server, 1);
        theme = GlobalData::Instance().currentTheme;
    }
}

TEST(DownloadOriginTest, TheTokenGoesOnlyToTheRestOrigin)
{
    struct Case {
        const char* url;
        bool rest;
    };
    const Case cases[] = {
        { "http://127.0.0.1:8080/files/a", true },
        { "HTTP://127.0.0.1:8080/x", true },
        { "http://127.0.0.1:8081/files/a", false },
        { "https://127.0.0.1:8080/files/a", false },
        { "http://localhost:8080/files/a", false },
        { "http://127.0.0.1:8080@evil.example/files/a", false },
        { "http://evil.example/?http://127.0.0.1:8080", false },
        { "files/a", false },
    };
    DeploymentSettings::Override("http://127.0.0.1:8080", std::nullopt, std::nullopt);
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFileHandler::IsRestOrigin(c.url), c.rest) << c.url;
    DeploymentSettings::Reset();
}

} // namespace
} // namespace pagelift::test
