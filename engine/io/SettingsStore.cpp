/*
 * Offers typed gets and sets over a SettingsDatabase and puts encryption between the two for
 * secret texts. The mark in secretKeys_ decides how SetString writes, while the stored kind
 * decides how ReadString reads, so a sealed value is decrypted whether or not its key is marked.
 * Marks live in memory only, so each new store needs its MarkSecret calls before secrets are set.
 * One store for the whole app sits in a static slot that Shared fills on demand.
 */
#include "engine/io/SettingsStore.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/SecretCipher.h"
#include "engine/io/SettingsDatabase.h"

namespace pagelift {

namespace {

constexpr const char* kTag = "SettingsStore";

std::unique_ptr<SettingsStore>& SharedSlot()
{
    // Being local to the function, the slot is built on the first call, whatever order other
    // files' statics are set up in.
    static std::unique_ptr<SettingsStore> store;
    return store;
}

std::string Quoted(std::string_view key)
{
    // Built with += : g++ 12 at -O3 falsely reports -Wrestrict on "literal" + std::string&&.
    std::string quoted = "\"";
    quoted += key;
    quoted += '"';
    return quoted;
}

} // namespace

SettingsStore::SettingsStore(std::filesystem::path path, std::shared_ptr<SecretKeySource> keys)
    : database_(std::make_unique<SettingsDatabase>(std::move(path)))
    , keys_(std::move(keys))
{
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::MarkSecret(std::string key)
{
    // Read has to come first, because the insert moves key away; from then on the set's own copy,
    // entry, is the one to use.
    auto stored = database_->Read(key);
    auto [entry, added] = secretKeys_.insert(std::move(key));
    if (!added || !stored)
        return;
    // The clear value's old page images would otherwise linger in the
    // write-ahead log until it wraps.
    if (const auto* plain = std::get_if<std::string>(&*stored); plain && WriteSecret(*entry, *plain))
        database_->Checkpoint(SettingsDatabase::CheckpointMode::Truncate);
}

bool SettingsStore::IsSecret(std::string_view key) const
{
    return secretKeys_.find(key) != secretKeys_.end();
}

bool SettingsStore::HasKey(std::string_view key)
{
    // A sealed value counts as present only if it decrypts, so HasKey agrees with what GetString
    // would find.
    auto stored = database_->Read(key);
    if (stored && std::holds_alternative<std::vector<unsigned char>>(*stored))
        return ReadString(key).has_value();
    return stored.has_value();
}

bool SettingsStore::SetInt(std::string_view key, int value)
{
    return database_->Write(key, std::int64_t { value });
}

bool SettingsStore::SetFloat(std::string_view key, float value)
{
    return database_->Write(key, double { value });
}

bool SettingsStore::SetString(std::string_view key, std::string_view value)
{
    if (IsSecret(key))
        return WriteSecret(key, value);
    return database_->Write(key, std::string(value));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue)
{
    auto stored = database_->Read(key);
    const auto* value = stored ? std::get_if<std::int64_t>(&*stored) : nullptr;
    // SetInt widened the value from an int, so narrowing it back loses nothing.
    return value ? static_cast<int>(*value) : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue)
{
    auto stored = database_->Read(key);
    const auto* value = stored ? std::get_if<double>(&*stored) : nullptr;
    return value ? static_cast<float>(*value) : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue)
{
    // The default stands in for a missing key, a stored number and a secret that cannot be
    // decrypted alike.
    return ReadString(key).value_or(std::string(defaultValue));
}

void SettingsStore::DeleteKey(std::string_view key)
{
    database_->Delete(key);
}

void SettingsStore::DeleteAll()
{
    // Only the rows go; the secret marks stay, so a text set later under a marked key is still
    // encrypted.
    database_->DeleteAll();
}

void SettingsStore::Save()
{
    // The default passive mode folds in what it can without waiting for other users of the file,
    // and a store in memory has nothing to fold.
    database_->Checkpoint();
}

bool SettingsStore::IsPersistent() const
{
    return database_->IsPersistent();
}

const std::filesystem::path& SettingsStore::Path() const
{
    return database_->Path();
}

std::optional<std::string> SettingsStore::ReadString(std::string_view key)
{
    auto stored = database_->Read(key);
    if (!stored)
        return std::nullopt;
    if (auto* plain = std::get_if<std::string>(&*stored))
        return std::move(*plain);
    const auto* sealed = std::get_if<std::vector<unsigned char>>(&*stored);
    if (!sealed)
        return std::nullopt;
    // A null key source is allowed: plain values still work, while secrets read as absent here and
    // are refused by WriteSecret.
    auto key256 = keys_ ? keys_->Key() : std::nullopt;
    auto plain = key256 ? SecretCipher::Open(*key256, *sealed, key) : std::nullopt;
    if (!plain)
        Log::Warning(kTag, "Secret " + Quoted(key) + " cannot be decrypted; it reads as absent");
    return plain;
}

bool SettingsStore::WriteSecret(std::string_view key, std::string_view value)
{
    auto key256 = keys_ ? keys_->Key() : std::nullopt;
    auto sealed = key256 ? SecretCipher::Seal(*key256, value, key) : std::nullopt;
    // Covers a missing source, a source without a key and a failed Seal. Write is not reached, so
    // whatever the key held before stays stored.
    if (!sealed) {
        // Never fall back to storing the secret in the clear.
        Log::Error(kTag, "Secret " + Quoted(key) + " not stored: no key to encrypt it");
        return false;
    }
    return database_->Write(key, std::move(*sealed));
}

SettingsStore& SettingsStore::Shared()
{
    auto& store = SharedSlot();
    // Runs again after ResetShared or SetShared(nullptr), giving a fresh store at the default
    // paths with no secret marks.
    if (!store)
        store = std::make_unique<SettingsStore>(DefaultPath(), std::make_shared<SecretKeyFile>(DefaultKeyPath()));
    return *store;
}

void SettingsStore::SetShared(std::unique_ptr<SettingsStore> store)
{
    // Destroys the previous store, so references that Shared returned earlier must no longer be
    // used.
    SharedSlot() = std::move(store);
}

void SettingsStore::ResetShared()
{
    SharedSlot().reset();
}

std::filesystem::path SettingsStore::DefaultPath()
{
    return Application::PersistentDataPath() / "settings.db";
}

std::filesystem::path SettingsStore::DefaultKeyPath()
{
    return Application::PersistentDataPath() / "settings.key";
}

} // namespace pagelift
