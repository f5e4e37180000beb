#include "tests/e2e/DrillFixture.h"
#include "engine/io/AssetArchive.h"
#include "engine/io/AssetArchiveWriter.h"
#include "src/content/VersionFile.h"
#include "engine/ui/Image.h"
#include "src/shell/PanelMenu.h"
#include "tests/support/ChildRun.h"
#include "tests/support/PartFiles.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

namespace pagelift::test {
namespace {

constexpr const char* childUrl = "PAGELIFT_DRILL_CHILD_URL";
constexpr const char* childData = "PAGELIFT_DRILL_CHILD_DATA";
constexpr int animals = 1;
constexpr const char* archiveName = "android_bundle_animals.thmarc";

std::filesystem::path SampleThemes()
{
    return PAGELIFT_SAMPLE_THEMES;
}

// The sample "animals" theme with an archive padded to some 40 MB, so that
// its download can be caught in the middle.
void PaddedThemes(const TempDir& root)
{
    const std::filesystem::path from = SampleThemes() / "animals";
    const std::filesystem::path to = root.Path() / "animals";
    std::filesystem::create_directories(to / "1");
    for (const char* file : { "theme.json", "thumbnail.png" })
        std::filesystem::copy_file(from / file, to / file);
    for (const char* file : { "database.xml", "database.dat" })
        std::filesystem::copy_file(from / "1" / file, to / "1" / file);
    auto archive = AssetArchive::Open(from / "1" / archiveName);
    AssetArchiveWriter writer;
    for (const std::string& path : archive->AssetPaths())
        writer.Add(path, *archive->Read(path));
    // Noise under a picture's name is stored as it is, not deflated.
    std::vector<std::uint8_t> noise(40u << 20);
    std::mt19937 random(11);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    writer.Add("assets/themes/animals/padding/noise.png", std::move(noise));
    ASSERT_TRUE(writer.Write(to / "1" / archiveName));
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Compared whole, but never printed: the archive is some 40 MB.
bool SameFile(const std::filesystem::path& stored, const std::filesystem::path& published)
{
    return std::filesystem::exists(stored) && ReadAll(stored) == ReadAll(published);
}

// The app itself, run as a child process of the drill on the drill's data
// folder and server, so that it can be killed outright.
class DrillDownloadKillChild : public DrillApp { };

TEST_F(DrillDownloadKillChild, DISABLED_StartsTheAppAndDownloadsUntilKilled)
{
    if (!std::getenv(childUrl))
        GTEST_SKIP() << "runs only as the drill's child";
    Application::SetPersistentDataPath(std::getenv(childData));
    SettingsStore::ResetShared();
    PointAt(std::getenv(childUrl));
    BootApp();
    ASSERT_TRUE(Settled("Menu"));
    AcceptDownload();
}

class DrillDownloadKill : public DrillTest {
protected:
    static void SetUpTestSuite()
    {
        themes_ = new TempDir;
        PaddedThemes(*themes_);
    }
    static void TearDownTestSuite() { delete themes_; }

    DrillDownloadKill()
        : DrillTest(DevServer::Options { themes_->Path() })
    {
    }

    pid_t StartChild()
    {
        const pid_t pid = StartThisTestAsChild("DrillDownloadKillChild.*",
            { std::string(childUrl) + "=" + server.BaseUrl(), std::string(childData) + "=" + data.Path().string() }, true);
        EXPECT_GT(pid, 0);
        return pid;
    }

    static std::filesystem::path Folder() { return BundleVersionChecker::ThemeFolder(animals); }
    static std::filesystem::path Published(const std::string& name) { return themes_->Path() / "animals" / "1" / name; }

    static std::uint64_t PartBytes() { return PartFileBytes(Folder()); }

    static inline TempDir* themes_ = nullptr;
};

// The app is killed (SIGKILL) in the middle of the theme's download. What it
// leaves behind is never taken for content: no archive stands in the theme
// folder and the version file vouches for nothing half stored. The next
// start asks again, completes the download and shows the theme's menu, and
// the visitor can scan with it.
TEST_F(DrillDownloadKill, TheNextStartCompletesTheDownloadAndNeverLoadsAHalfFile)
{
    StoreDemoLogin();
    const pid_t child = StartChild();
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (PartBytes() < (8u << 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::uint64_t kept = PartBytes();
    ASSERT_GT(kept, 0u) << "killed in the middle of the archive";
    ASSERT_LT(kept, std::filesystem::file_size(Published(archiveName))) << "killed in the middle of the archive";
    EXPECT_FALSE(std::filesystem::exists(Folder() / archiveName)) << "no half archive under its own name";
    for (const auto& [name, version] : VersionFile::Read(Folder() / "version.txt")) {
        if (!version.empty()) {
            EXPECT_TRUE(SameFile(Folder() / name, Published(name))) << name << " is vouched for";
        }
    }

    StartToMenu();
    EXPECT_TRUE(SameFile(Folder() / archiveName, Published(archiveName)));
    EXPECT_EQ(PartBytes(), 0u);
    auto* menu = UiDriver::Find("PanelMenu")->GetComponent<PanelMenu>();
    EXPECT_EQ(menu->backgroundMenu->sprite->name, "backgroundmenu") << "the menu wears the theme's picture";
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, animals);
    StartScanning();
    EXPECT_EQ(AppController::Instance()->CurrentModel, "dog");
}

} // namespace
} // namespace pagelift::test
