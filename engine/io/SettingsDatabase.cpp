#include "engine/io/SettingsDatabase.h"

#include "engine/core/Log.h"
#include "engine/io/SettingsFiles.h"

#include <sqlite3.h>

namespace pagelift {

namespace {

constexpr const char* kTag = "SettingsStore";

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

std::filesystem::path Sibling(const std::filesystem::path& path, const char* suffix)
{
    std::filesystem::path sibling = path;
    sibling += suffix;
    return sibling;
}

// Runs a statement that yields at most one text row and returns that text.
std::optional<std::string> QueryText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    Statement statement(raw);
    int step = sqlite3_step(raw);
    if (step == SQLITE_DONE)
        return std::string();
    if (step != SQLITE_ROW)
        return std::nullopt;
    const unsigned char* text = sqlite3_column_text(raw, 0);
    return std::string(text ? reinterpret_cast<const char*>(text) : "");
}

// Only these say the file itself is bad. Busy, full, read-only and I/O
// errors say nothing about the file's contents, which are kept.
bool IsDamage(int code)
{
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// An empty view may have no data pointer, which SQLite would bind as NULL.
void BindKey(sqlite3_stmt* statement, std::string_view key)
{
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

} // namespace

// Why a file could not be opened: its text, and whether the file itself is
// damaged (and so may be moved aside) rather than merely out of reach.
struct OpenProblem {
    std::string text;
    bool damaged = false;

    bool Failed() const { return !text.empty(); }
};

struct SettingsDatabase::Connection {
    Database db;
    Statement read, write, remove, removeAll;
    bool persistent = false;

    // Opens and checks the file; no problem means success.
    OpenProblem Open(const std::string& name, bool onDisk)
    {
        sqlite3* raw = nullptr;
        int opened = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db.reset(raw);
        if (opened != SQLITE_OK)
            return { raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened), IsDamage(opened) };
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);
        if (onDisk) {
            if (QueryText(raw, "PRAGMA journal_mode=WAL") != "wal")
                return Failure("cannot use WAL mode");
            // A full sync on every commit is what makes a set durable when it
            // returns; secure_delete overwrites replaced values, so a value
            // that became a secret leaves no clear copy in free pages.
            if (sqlite3_exec(raw, "PRAGMA synchronous=FULL; PRAGMA secure_delete=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
                return Failure("cannot set full sync");
            auto check = QueryText(raw, "PRAGMA quick_check");
            if (!check)
                return Failure("cannot be checked");
            if (*check != "ok")
                return { "failed its check (" + *check + ")", true };
        }
        const char* schema = "CREATE TABLE IF NOT EXISTS settings ("
                             "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
        if (sqlite3_exec(raw, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
            return Failure("cannot create the table");
        bool prepared = Prepare(read, "SELECT kind, value FROM settings WHERE key = ?1")
            && Prepare(write, "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value")
            && Prepare(remove, "DELETE FROM settings WHERE key = ?1")
            && Prepare(removeAll, "DELETE FROM settings");
        // A sound database whose "settings" table has another shape (SQLite's
        // plain error on preparing) is not ours to change in place: it counts
        // as damaged.
        if (!prepared) {
            int code = sqlite3_extended_errcode(db.get());
            return { Error("has an unexpected table"), IsDamage(code) || code == SQLITE_ERROR };
        }
        persistent = onDisk;
        return {};
    }

    OpenProblem Failure(const char* what) const
    {
        return { Error(what), IsDamage(sqlite3_extended_errcode(db.get())) };
    }

    bool Prepare(Statement& statement, const char* sql)
    {
        sqlite3_stmt* raw = nullptr;
        int prepared = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return prepared == SQLITE_OK;
    }

    std::string Error(const char* what) const
    {
        return std::string(what) + " (" + sqlite3_errmsg(db.get()) + ")";
    }

    // Steps a statement to its end and makes it ready for the next use.
    bool Run(sqlite3_stmt* statement, std::string_view operation)
    {
        int step = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (step == SQLITE_DONE)
            return true;
        Log::Error(kTag, std::string(operation) + " failed: " + sqlite3_errmsg(db.get()));
        return false;
    }
};

SettingsDatabase::SettingsDatabase(std::filesystem::path path)
    : path_(std::move(path))
    , connection_(std::make_unique<Connection>())
{
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenProblem problem = MakePrivateFile(path_) ? connection_->Open(path_.string(), true) : OpenProblem { "cannot be created" };
        if (!problem.Failed())
            return;
        connection_->db.reset();
        // Only a file that SQLite finds damaged is moved aside, with its log;
        // a locked, unreadable or full one, or a folder in the way, is left
        // exactly as it is for the next run. The shared-memory index is
        // never touched: another process may be using it, and SQLite
        // rebuilds it from the log.
        if (!problem.damaged || !std::filesystem::is_regular_file(path_, ignored)) {
            Log::Error(kTag, "Settings file " + path_.string() + " " + problem.text + "; its files are kept as they are");
            break;
        }
        Log::Error(kTag, "Settings file " + path_.string() + " " + problem.text + "; starting with an empty store");
        MoveAside(path_);
        if (std::filesystem::exists(Sibling(path_, "-wal"), ignored))
            MoveAside(Sibling(path_, "-wal"));
    }
    Log::Error(kTag, "Settings are kept in memory only for this run");
    OpenProblem problem = connection_->Open(":memory:", false);
    if (problem.Failed())
        Log::Error(kTag, "In-memory settings unavailable: " + problem.text);
}

SettingsDatabase::~SettingsDatabase() = default;

bool SettingsDatabase::IsPersistent() const
{
    return connection_->persistent;
}

std::optional<StoredSetting> SettingsDatabase::Read(std::string_view key)
{
    sqlite3_stmt* statement = connection_->read.get();
    if (!statement)
        return std::nullopt;
    BindKey(statement, key);
    std::optional<StoredSetting> value;
    int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
        switch (sqlite3_column_int(statement, 0)) {
        case 0:
            value = sqlite3_column_int64(statement, 1);
            break;
        case 1:
            value = sqlite3_column_double(statement, 1);
            break;
        case 2: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            value = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 1)));
            break;
        }
        case 3: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 1));
            value = std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(statement, 1));
            break;
        }
        default:
            Log::Warning(kTag, "Setting \"" + std::string(key) + "\" has an unknown kind; it reads as absent");
        }
    } else if (step != SQLITE_DONE) {
        Log::Error(kTag, "Reading \"" + std::string(key) + "\" failed: " + sqlite3_errmsg(connection_->db.get()));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return value;
}

bool SettingsDatabase::Write(std::string_view key, const StoredSetting& value)
{
    sqlite3_stmt* statement = connection_->write.get();
    if (!statement)
        return false;
    BindKey(statement, key);
    sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(statement, 3, *integer);
    else if (const auto* real = std::get_if<double>(&value))
        sqlite3_bind_double(statement, 3, *real);
    else if (const auto* text = std::get_if<std::string>(&value))
        sqlite3_bind_text(statement, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    else if (const auto* blob = std::get_if<std::vector<unsigned char>>(&value))
        sqlite3_bind_blob(statement, 3, blob->data(), static_cast<int>(blob->size()), SQLITE_STATIC);
    return connection_->Run(statement, "Writing \"" + std::string(key) + "\"");
}

bool SettingsDatabase::Delete(std::string_view key)
{
    sqlite3_stmt* statement = connection_->remove.get();
    if (!statement)
        return false;
    BindKey(statement, key);
    return connection_->Run(statement, "Deleting \"" + std::string(key) + "\"");
}

bool SettingsDatabase::DeleteAll()
{
    sqlite3_stmt* statement = connection_->removeAll.get();
    return statement && connection_->Run(statement, "Deleting all settings");
}

void SettingsDatabase::Checkpoint(CheckpointMode mode)
{
    if (!connection_->persistent)
        return;
    int sqliteMode = mode == CheckpointMode::Truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
    sqlite3_wal_checkpoint_v2(connection_->db.get(), nullptr, sqliteMode, nullptr, nullptr);
}

} // namespace pagelift
