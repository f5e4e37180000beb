#pragma once

#include "engine/io/SecretKeySource.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pagelift {

class SettingsDatabase;

// The persistent key-value settings: whole numbers, floats and texts under
// text keys. Every set is on disk when it returns, so a crash right after it
// loses nothing. A key holds one value of one kind; reading it as another
// kind gives the default.
//
// Keys marked secret keep their text values encrypted (AES-256-GCM) under a
// key from a SecretKeySource kept apart from the store; a secret that does
// not decrypt reads as absent. Values never reach the log.
//
// Main thread only.
class SettingsStore {
public:
    // Opens or creates the store file (readable by its user only). A damaged
    // file is logged, moved aside and replaced by an empty store.
    SettingsStore(std::filesystem::path path, std::shared_ptr<SecretKeySource> keys);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Marks a key secret; a plain text already stored under it is encrypted now.
    void MarkSecret(std::string key);
    bool IsSecret(std::string_view key) const;

    bool HasKey(std::string_view key);
    // Sets return false (logged) when the value could not be stored.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every set is already durable; this folds the write-ahead log into the
    // main file.
    void Save();

    // False when no file could be had and the settings live in memory.
    bool IsPersistent() const;
    const std::filesystem::path& Path() const;

    // The settings of the running app. Opened on first use in the persistent
    // data folder ("settings.db", key file "settings.key") unless one was set.
    static SettingsStore& Shared();
    static void SetShared(std::unique_ptr<SettingsStore> store);
    static void ResetShared();
    static std::filesystem::path DefaultPath();
    static std::filesystem::path DefaultKeyPath();

private:
    std::optional<std::string> ReadString(std::string_view key);
    bool WriteSecret(std::string_view key, std::string_view value);

    std::unique_ptr<SettingsDatabase> database_;
    std::shared_ptr<SecretKeySource> keys_;
    std::set<std::string, std::less<>> secretKeys_;
};

} // namespace pagelift
