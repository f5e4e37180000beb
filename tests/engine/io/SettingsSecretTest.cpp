#include "engine/io/SettingsStore.h"

#include "tests/support/LogCapture.h"
#include "tests/engine/io/SettingsTestFiles.h"
#include "tests/engine/io/SyncCounter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

constexpr const char* kToken = "eyJhbGciOiJIUzI1NiJ9.secret-token-value";

class SettingsSecretTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsStore> Open(const std::filesystem::path& keyFile)
    {
        auto store = std::make_unique<SettingsStore>(Path(), std::make_shared<SecretKeyFile>(keyFile));
        store->MarkSecret("UserToken");
        return store;
    }
    std::unique_ptr<SettingsStore> Open() { return Open(KeyPath()); }
    std::filesystem::path Path() const { return dir.Path() / "settings.db"; }
    std::filesystem::path KeyPath() const { return dir.Path() / "keys" / "settings.key"; }

    // Everything SQLite may have written: the main file and its logs.
    std::string StoredBytes() const
    {
        std::string bytes;
        for (const char* suffix : { "", "-wal", "-journal", "-shm" }) {
            std::filesystem::path file = Path();
            file += suffix;
            bytes += test::ReadWholeFile(file);
        }
        return bytes;
    }

    test::TempDir dir;
    test::LogCapture log;
};

TEST_F(SettingsSecretTest, SecretRoundTripsWhileTheFilesHoldNoPlainText)
{
    {
        auto store = Open();
        ASSERT_TRUE(store->SetString("UserToken", kToken));
        store->SetString("DeviceName", "front desk");
        EXPECT_EQ(store->GetString("UserToken"), kToken);
        EXPECT_EQ(StoredBytes().find("secret-token-value"), std::string::npos);
        EXPECT_NE(StoredBytes().find("front desk"), std::string::npos);
    }
    auto store = Open();
    EXPECT_TRUE(store->HasKey("UserToken"));
    EXPECT_EQ(store->GetString("UserToken"), kToken);
    EXPECT_EQ(test::PermissionBits(KeyPath()), 0600u);
    EXPECT_EQ(std::filesystem::file_size(KeyPath()), 32u);
    EXPECT_FALSE(log.Contains("secret-token-value"));
}

// Each write draws a fresh nonce, so equal secrets do not look equal on disk.
TEST_F(SettingsSecretTest, RewritingTheSameSecretStoresDifferentBytes)
{
    auto store = Open();
    store->SetString("UserToken", kToken);
    std::string first = StoredBytes();
    store->SetString("UserToken", kToken);
    store->Save();
    EXPECT_NE(StoredBytes(), first);
    EXPECT_EQ(store->GetString("UserToken"), kToken);
}

TEST_F(SettingsSecretTest, MarkingAKeySecretEncryptsItsStoredPlainValue)
{
    {
        SettingsStore plain(Path(), nullptr);
        plain.SetString("UserToken", kToken);
        ASSERT_NE(StoredBytes().find("secret-token-value"), std::string::npos);
    }
    auto store = Open();
    EXPECT_EQ(StoredBytes().find("secret-token-value"), std::string::npos);
    EXPECT_EQ(store->GetString("UserToken"), kToken);
}

// A secret that the key at hand cannot open reads as absent; the log names
// the key and never the value.
TEST_F(SettingsSecretTest, SecretUnderAnotherOrLostKeyReadsAsAbsent)
{
    Open()->SetString("UserToken", kToken);
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> keyFile;
    };
    const std::vector<Case> cases = {
        { "another key file", [&] { return dir.Path() / "other.key"; } },
        { "key file deleted", [&] { std::filesystem::remove(KeyPath()); return KeyPath(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        auto store = Open(c.keyFile());
        EXPECT_FALSE(store->HasKey("UserToken"));
        EXPECT_EQ(store->GetString("UserToken", "none"), "none");
        EXPECT_TRUE(log.Contains("\"UserToken\""));
        EXPECT_FALSE(log.Contains("secret-token-value"));
    }
    // The new key works for new secrets.
    auto store = Open();
    EXPECT_TRUE(store->SetString("UserToken", "fresh"));
    EXPECT_EQ(store->GetString("UserToken"), "fresh");
}

// A new key file is synced, and so is its folder once the file has its name:
// otherwise a power cut could lose the name and with it every secret.
TEST_F(SettingsSecretTest, NewKeyFileAndItsFolderAreSynced)
{
    test::SyncCounter::Reset();
    ASSERT_TRUE(Open()->SetString("UserToken", kToken));
    ASSERT_TRUE(std::filesystem::exists(KeyPath()));
    EXPECT_TRUE(test::SyncCounter::FolderSynced(KeyPath().parent_path()));
}

TEST_F(SettingsSecretTest, MalformedKeyFileIsMovedAsideAndReplaced)
{
    std::filesystem::create_directories(KeyPath().parent_path());
    test::WriteWholeFile(KeyPath(), "short");
    auto store = Open();
    EXPECT_TRUE(store->SetString("UserToken", kToken));
    EXPECT_EQ(store->GetString("UserToken"), kToken);
    EXPECT_EQ(std::filesystem::file_size(KeyPath()), 32u);
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(KeyPath().parent_path()))
        keptAside |= entry.path().filename().string().starts_with("settings.key.broken-")
            && test::ReadWholeFile(entry.path()) == "short";
    EXPECT_TRUE(keptAside);
}

// Without a key a secret is refused rather than stored in the clear.
TEST_F(SettingsSecretTest, SecretIsNotStoredWhenNoKeyCanBeHad)
{
    std::filesystem::create_directories(dir.Path() / "blocked");
    test::WriteWholeFile(dir.Path() / "blocked" / "file", "");
    auto store = Open(dir.Path() / "blocked" / "file" / "settings.key");
    EXPECT_FALSE(store->SetString("UserToken", kToken));
    EXPECT_FALSE(store->HasKey("UserToken"));
    EXPECT_EQ(StoredBytes().find("secret-token-value"), std::string::npos);
    EXPECT_FALSE(log.Contains("secret-token-value"));
}

} // namespace
} // namespace pagelift
