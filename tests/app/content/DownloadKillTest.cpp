#include "tests/app/content/ContentFixture.h"
#include "tests/app/content/ContentServer.h"
#include "tests/app/scan/ScanServer.h"
#include "src/content/VersionFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/PartFiles.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

namespace pagelift::test {
namespace {

constexpr int bigThemeId = 5;
constexpr const char* childUrl = "PAGELIFT_CONTENT_CHILD_URL";
constexpr const char* childToken = "PAGELIFT_CONTENT_CHILD_TOKEN";
constexpr const char* childData = "PAGELIFT_CONTENT_CHILD_DATA";

// A theme with a large archive, so a download can be caught half way.
class DownloadKillTest : public ContentTest {
protected:
    static void SetUpTestSuite()
    {
        // The child is killed, so it keeps nothing of its own on disk.
        if (std::getenv(childUrl))
            return;
        themes_ = new TempDir;
        std::filesystem::path version = themes_->Path() / "big" / "1";
        std::filesystem::create_directories(version);
        std::mt19937 random(7);
        std::string archive(48u << 20, '\0');
        for (char& c : archive)
            c = static_cast<char>(random());
        WriteText(version / "android_bundle_big.thmarc", archive);
        WriteText(version / "database.xml", "<database/>");
        WriteText(version / "database.dat", "targets");
        WriteText(themes_->Path() / "big" / "theme.json",
            R"({"themeId": 5, "name": "big", "title": "Big", "description": "", "status": 1, "dlcs": [],
               "versions": [{"version": "1", "status": 1,
                 "packages": ["database.xml", "android_bundle_big.thmarc", "database.dat"]}]})");
    }
    static void TearDownTestSuite() { delete themes_; }

    static std::filesystem::path Published(const std::string& name) { return themes_->Path() / "big" / "1" / name; }
    static std::filesystem::path Folder() { return BundleVersionChecker::ThemeFolder(bigThemeId); }

    // What a later check or load could take for complete: every file whose
    // line carries the server's version, and every archive in the folder.
    static void ExpectNothingHalfStored(const std::string& when)
    {
        auto listed = VersionFile::Read(Folder() / "version.txt");
        for (const auto& [name, version] : listed) {
            if (version == "1") {
                EXPECT_EQ(ReadText(Folder() / name), ReadText(Published(name))) << when << ": " << name;
            }
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
            if (entry.path().extension() == ".thmarc") {
                EXPECT_EQ(ReadText(entry.path()), ReadText(Published(entry.path().filename().string()))) << when;
            }
        }
    }

    void CheckAndDownload()
    {
        BundleVersionChecker checker;
        ASSERT_TRUE(checker.CheckVersion(false));
        if (handler->AdditionalResourceCount() == 0)
            return;
        StartDownload();
        ASSERT_TRUE(RunUntil([&] { return !handler->IsDownloading(); }, std::chrono::seconds(60)));
    }

    void StartDownload() { handler->StartRoutine(handler->C_DownloadAsset()); }

    pid_t SpawnChild(const std::string& url, const std::string& token)
    {
        pid_t pid = StartThisTestAsChild("DownloadKillTest.DISABLED_ChildDownloads",
            { std::string(childUrl) + "=" + url, std::string(childToken) + "=" + token,
                std::string(childData) + "=" + data.Path().string() });
        EXPECT_GT(pid, 0);
        return pid;
    }

    static std::uint64_t PartBytes() { return PartFileBytes(Folder()); }

    static inline TempDir* themes_ = nullptr;
};

// Run only as the child of the test below: downloads the big theme into the
// parent's data folder until it is killed.
TEST_F(DownloadKillTest, DISABLED_ChildDownloads)
{
    const char* url = std::getenv(childUrl);
    if (!url)
        GTEST_SKIP() << "runs only as a child process";
    Application::SetPersistentDataPath(std::getenv(childData));
    ConfigScript::Reset();
    ASSERT_TRUE(ContentServer::FeedAccount(url, std::getenv(childToken), bigThemeId));
    CheckAndDownload();
}

TEST_F(DownloadKillTest, AKillAtAnyMomentLeavesNothingHalfStoredAndTheNextRunCompletes)
{
    DevServer server(DevServer::Options { themes_->Path() });
    const std::string token = ScanServer::LoginDemoDevice(server);

    // First a kill in the middle of the archive, which the server stops
    // sending after its first bytes so that the kill cannot come too late;
    // then kills at moments spread over a whole run (its start, the version
    // file, between files, the end).
    constexpr std::uint64_t halfWay = 4u << 20;
    const std::string archivePath = "/files/themes/" + std::to_string(bigThemeId) + "/1/android_bundle_big.thmarc";
    ScanServer::Admin(server, "faults",
        nlohmann::json { { "path", archivePath }, { "mode", "stall" }, { "afterBytes", halfWay }, { "times", 1 } }.dump());
    pid_t child = SpawnChild(server.BaseUrl(), token);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PartBytes() < halfWay && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(PartBytes(), halfWay) << "killed half way through the archive";
    ExpectNothingHalfStored("half way");

    for (int delayMs : { 30, 120, 250, 400, 600, 900 }) {
        child = SpawnChild(server.BaseUrl(), token);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ExpectNothingHalfStored("killed after " + std::to_string(delayMs) + " ms");
    }

    ASSERT_TRUE(ContentServer::FeedAccount(server.BaseUrl(), token, bigThemeId));
    CheckAndDownload();
    for (const char* name : { "database.xml", "android_bundle_big.thmarc", "database.dat" })
        EXPECT_EQ(ReadText(Folder() / name), ReadText(Published(name))) << name;
    EXPECT_EQ(ReadText(Folder() / "version.txt"), "database.xml:1\nandroid_bundle_big.thmarc:1\ndatabase.dat:1\n");
    EXPECT_EQ(PartBytes(), 0u);
}

} // namespace
} // namespace pagelift::test
