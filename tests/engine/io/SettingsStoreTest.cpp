/*
 * Runs the settings store against a real database file in a temporary folder and checks typed
 * reads, replacement, deletion, durability, file permissions and the shared instance. Several
 * tests write through one store, let it go out of scope and read through a second on the same
 * path, so the values must have come from disk. Durability is checked in two ways: a forked child
 * is killed right after its writes, and the sync calls seen by SyncCounter are counted around each
 * change.
 */
#include "engine/io/SettingsStore.h"

#include "tests/support/LogCapture.h"
#include "tests/engine/io/SettingsTestFiles.h"
#include "tests/engine/io/SyncCounter.h"
#include "tests/support/TempDir.h"
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace pagelift {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsStore> Open()
    {
        // Database and key file sit at fixed names in the test's own folder, so each Open() within
        // one test meets the same data, while separate tests share nothing.
        return std::make_unique<SettingsStore>(Path(), std::make_shared<SecretKeyFile>(dir.Path() / "settings.key"));
    }
    std::filesystem::path Path() const { return dir.Path() / "settings.db"; }

    test::TempDir dir;
};

using Value = std::variant<int, float, std::string>;

// A failed ASSERT leaves only this function, so the caller's loop goes on to its next value with
// the test already marked as failed.
void Set(SettingsStore& store, const std::string& key, const Value& value)
{
    if (const int* i = std::get_if<int>(&value))
        ASSERT_TRUE(store.SetInt(key, *i));
    else if (const float* f = std::get_if<float>(&value))
        ASSERT_TRUE(store.SetFloat(key, *f));
    else
        ASSERT_TRUE(store.SetString(key, std::get<std::string>(value)));
}

// Each key holds one value of one kind: read as its own kind it comes back
// exactly, read as another kind it gives the caller's default.
TEST_F(SettingsStoreTest, TypedValuesComeBackExactlyAndOtherKindsReadAsDefault)
{
    struct Case {
        std::string key;
        Value value;
    };
    // The lowest int is spelt as a subtraction because 2147483648 does not fit an int. 1e-38f lies
    // below the smallest normal float, about 1.18e-38, so a store that flushes such values to zero
    // would fail. The length 3 keeps the zero byte and the "b" after it, and the quoted key would
    // break any statement built by pasting the key into its text.
    const std::vector<Case> cases = {
        { "int", 42 },
        { "negative", -2147483647 - 1 },
        { "float", 0.1f },
        { "float-tiny", 1e-38f },
        { "text", std::string("Xin chào") },
        { "empty-text", std::string() },
        { "binary-text", std::string("a\0b", 3) },
        { "it's \"quoted\"; DROP TABLE settings; --", 7 },
        { "", std::string("empty key") },
    };
    {
        auto store = Open();
        for (const auto& c : cases)
            Set(*store, c.key, c.value);
    }
    // A fresh instance reads what the first one wrote.
    auto store = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(store->HasKey(c.key));
        const int* i = std::get_if<int>(&c.value);
        const float* f = std::get_if<float>(&c.value);
        const std::string* s = std::get_if<std::string>(&c.value);
        // The fallbacks differ from the stored values, so a fallback cannot pass for a hit. The
        // key "int" must give 42, 9.5 and "dflt": the number is not converted for the other two
        // getters. For "empty-text", GetString must give the stored empty text and not "dflt".
        EXPECT_EQ(store->GetInt(c.key, 99), i ? *i : 99);
        EXPECT_EQ(store->GetFloat(c.key, 9.5f), f ? *f : 9.5f);
        EXPECT_EQ(store->GetString(c.key, "dflt"), s ? *s : "dflt");
    }
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetString("missing"), "");
}

TEST_F(SettingsStoreTest, SettingAnotherKindReplacesTheValue)
{
    auto store = Open();
    // The text is written first so that a store keeping one slot per kind would still answer
    // "loud" below.
    store->SetString("volume", "loud");
    store->SetFloat("volume", 0.25f);
    EXPECT_EQ(store->GetFloat("volume", 1.0f), 0.25f);
    EXPECT_EQ(store->GetString("volume", "none"), "none");
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllAreDurable)
{
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        store->DeleteKey("a");
        // Deleting an absent key must leave the others alone, which the check on "b" confirms.
        store->DeleteKey("never-set");
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("b"));
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
    store->DeleteAll();
    store->Save();
    EXPECT_FALSE(store->HasKey("b"));
    // This opens a second store while the first is still open, so the deletion has to be visible
    // in the file and not just in the first instance.
    EXPECT_FALSE(Open()->HasKey("c"));
}

// A set returns only once the value is on disk: a process killed outright
// right after it, with no chance to close the store, keeps the value.
TEST_F(SettingsStoreTest, ValueSurvivesSigkillRightAfterTheSet)
{
    // The pipe lets the child report that both sets have returned; without it the kill could land
    // before the writes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child keeps its store open and waits in pause(), so no destructor gets to flush anything
    // before SIGKILL arrives.
    if (child == 0) {
        auto store = Open();
        store->SetInt("first", 1);
        store->SetString("token", "after-crash");
        char done = 1;
        (void)!::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Confirms that the signal ended the child. A normal exit would mean the test had not shown
    // what it claims.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = Open();
    EXPECT_EQ(store->GetInt("first"), 1);
    EXPECT_EQ(store->GetString("token"), "after-crash");
}

// Every change is synced to the disk before it returns: a kill cannot show
// that (the page cache survives it), counting the syncs can.
TEST_F(SettingsStoreTest, EveryChangeIsSyncedBeforeItReturns)
{
    auto store = Open();
    // The order matters: SetInt creates "a" so that DeleteKey has something to remove, and
    // SetString leaves "b" for DeleteAll.
    const std::vector<std::pair<const char*, std::function<bool()>>> changes = {
        { "SetInt", [&] { return store->SetInt("a", 1); } },
        { "SetString", [&] { return store->SetString("b", "text"); } },
        { "DeleteKey", [&] { store->DeleteKey("a"); return true; } },
        { "DeleteAll", [&] { store->DeleteAll(); return true; } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Reset before each change, so that syncs from opening the store or from the previous
        // change do not count for this one.
        test::SyncCounter::Reset();
        ASSERT_TRUE(change());
        // At least one, because how many syncs a change takes is up to the database.
        EXPECT_GE(test::SyncCounter::FileSyncs(), 1);
    }
}

// The store and its write-ahead log are the user's alone, whatever the umask,
// and an existing file that others could read is tightened.
TEST_F(SettingsStoreTest, StoreFilesAreReadableByTheirUserOnly)
{
    // With an empty mask nothing is stripped from the mode of a new file, so 0600 below must be
    // the store's own doing. The mask belongs to the whole process and is put back at the end.
    mode_t previous = ::umask(0);
    {
        auto store = Open();
        store->SetInt("k", 1);
        EXPECT_EQ(test::PermissionBits(Path()), 0600u);
        // Looked at while the store is open, since SQLite normally removes the log when the last
        // connection closes.
        std::filesystem::path wal = Path();
        wal += "-wal";
        ASSERT_TRUE(std::filesystem::exists(wal));
        EXPECT_EQ(test::PermissionBits(wal), 0600u);
    }
    ::chmod(Path().c_str(), 0644);
    {
        auto store = Open();
        EXPECT_EQ(test::PermissionBits(Path()), 0600u);
        EXPECT_EQ(store->GetInt("k"), 1);
    }
    ::umask(previous);
}

TEST_F(SettingsStoreTest, SharedStoreOpensInTheDataFolderAndCanBeReplacedAndReset)
{
    Application::SetPersistentDataPath(dir.Path() / "data");
    // Drops any shared store made earlier, so that the next Shared() call opens one under the new
    // data path.
    SettingsStore::ResetShared();
    SettingsStore::Shared().SetString("languageCode", "VN");
    EXPECT_EQ(SettingsStore::Shared().Path(), dir.Path() / "data" / "settings.db");

    SettingsStore::SetShared(std::make_unique<SettingsStore>(dir.Path() / "other.db", nullptr));
    EXPECT_FALSE(SettingsStore::Shared().HasKey("languageCode"));

    // Dropping the replacement brings back the store in the data folder, and "VN" is read again
    // from its file.
    SettingsStore::ResetShared();
    EXPECT_EQ(SettingsStore::Shared().GetString("languageCode"), "VN");
    // Lets go of the store before the temporary folder disappears, so that later tests do not
    // inherit it.
    SettingsStore::ResetShared();
    Application::Reset();
}

} // namespace
} // namespace pagelift
