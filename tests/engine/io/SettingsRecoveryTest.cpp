#include "engine/io/SettingsStore.h"

#include "tests/support/LogCapture.h"
#include "tests/engine/io/SettingsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagelift {
namespace {

std::vector<std::filesystem::path> BrokenCopies(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("settings.db.broken-"))
            found.push_back(entry.path());
    return found;
}

// A damaged store file is logged and moved aside with its bytes intact, and
// the app goes on with an empty store that works and persists.
TEST(SettingsRecoveryTest, DamagedFileIsMovedAsideAndReplacedByAnEmptyStore)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string header("SQLite format 3\0", 16);
    const std::vector<Case> cases = {
        { "garbage", std::string(5000, 'x') },
        { "truncated database", header + std::string(84, '\xff') },
        { "header then zeros", header + std::string(4096, '\0') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::path path = dir.Path() / "settings.db";
        test::WriteWholeFile(path, c.bytes);
        test::LogCapture log;
        {
            SettingsStore store(path, nullptr);
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_FALSE(store.HasKey("anything"));
            EXPECT_TRUE(store.SetInt("after", 5));
        }
        EXPECT_GE(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(path.string()));
        auto broken = BrokenCopies(dir.Path());
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(test::ReadWholeFile(broken[0]), c.bytes);
        EXPECT_EQ(SettingsStore(path, nullptr).GetInt("after"), 5);
    }
}

// A database that is sound but holds a different "settings" table is not
// ours to change in place either.
TEST(SettingsRecoveryTest, ForeignTableIsMovedAsideToo)
{
    test::TempDir dir;
    std::filesystem::path path = dir.Path() / "settings.db";
    {
        SettingsStore store(path, nullptr);
        store.SetInt("k", 1);
    }
    // Renaming a column in the schema text that SQLite keeps in the first
    // page gives a sound database with a table of another shape.
    std::string bytes = test::ReadWholeFile(path);
    auto at = bytes.find("kind INTEGER NOT NULL");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, "kinx");
    test::WriteWholeFile(path, bytes);
    test::LogCapture log;
    SettingsStore store(path, nullptr);
    EXPECT_TRUE(store.SetInt("k", 2));
    EXPECT_EQ(store.GetInt("k"), 2);
    EXPECT_EQ(BrokenCopies(dir.Path()).size(), 1u);
}

// Another process holding the store locked is not damage: the files (main,
// log and shared-memory index) stay as they are, this run keeps its settings
// in memory, and the next run finds every value again.
TEST(SettingsRecoveryTest, AFileLockedByAnotherProcessIsKeptAndThisRunUsesMemory)
{
    test::TempDir dir;
    std::filesystem::path path = dir.Path() / "settings.db";
    SettingsStore(path, nullptr).SetString("UserToken", "keep-me");
    std::filesystem::path shm = path;
    shm += "-shm";

    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        bool locked = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT * FROM settings", nullptr, nullptr, nullptr) == SQLITE_OK;
        char byte = locked ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        sqlite3_close(db);
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    std::string bytesBefore = test::ReadWholeFile(path);
    bool shmBefore = std::filesystem::exists(shm);
    {
        test::LogCapture log;
        SettingsStore store(path, nullptr);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(store.SetInt("this-run", 1));
        EXPECT_TRUE(log.Contains("in memory"));
        EXPECT_TRUE(log.Contains("kept"));
    }
    EXPECT_TRUE(BrokenCopies(dir.Path()).empty());
    EXPECT_EQ(test::ReadWholeFile(path), bytesBefore);
    EXPECT_EQ(std::filesystem::exists(shm), shmBefore);

    char go = 1;
    (void)!::write(release[1], &go, 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : { ready[0], ready[1], release[0], release[1] })
        ::close(fd);
    EXPECT_EQ(SettingsStore(path, nullptr).GetString("UserToken"), "keep-me");
}

TEST(SettingsRecoveryTest, NoUsableFileFallsBackToMemoryWithoutTouchingWhatIsThere)
{
    test::TempDir dir;
    std::filesystem::path path = dir.Path() / "settings.db";
    std::filesystem::create_directory(path);
    test::LogCapture log;
    SettingsStore store(path, nullptr);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.SetString("k", "v"));
    EXPECT_EQ(store.GetString("k"), "v");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(log.Contains("in memory"));
}

} // namespace
} // namespace pagelift
