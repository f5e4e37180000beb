#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pagelift {

// One stored value as the settings file holds it: a whole number, a float, a
// text, or a sealed secret. The alternative's index is the stored kind.
using StoredSetting = std::variant<std::int64_t, double, std::string, std::vector<unsigned char>>;

// The SQLite file behind the settings store: one table of key, kind and
// value, in WAL mode with a full sync on every commit, so each write is on
// disk when it returns. Opening never fails: a file that SQLite finds
// corrupt, not a database, or holding a table of another shape is moved aside
// and replaced by an empty one; a file that is locked by another process,
// unreadable or on a full disk is kept untouched and the store lives in
// memory for this run (logged), as it does when no file can be had at all.
class SettingsDatabase {
public:
    explicit SettingsDatabase(std::filesystem::path path);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    std::optional<StoredSetting> Read(std::string_view key);
    bool Write(std::string_view key, const StoredSetting& value);
    bool Delete(std::string_view key);
    bool DeleteAll();
    // Folds the write-ahead log into the main file; Truncate also empties the
    // log file, so no earlier page images stay in it.
    enum class CheckpointMode { Passive, Truncate };
    void Checkpoint(CheckpointMode mode = CheckpointMode::Passive);

    // False when the store fell back to memory.
    bool IsPersistent() const;
    const std::filesystem::path& Path() const { return path_; }

private:
    struct Connection;

    std::filesystem::path path_;
    std::unique_ptr<Connection> connection_;
};

} // namespace pagelift
