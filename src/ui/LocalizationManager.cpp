/*
 * Reads a folder of JSON translation tables and answers phrase lookups in one current language.
 * Instance builds the shared manager and loads the resource folder; LoadFolder passes each file to
 * LoadFile, which appends to tables_. The language is held as a table name in current_, chosen by
 * CurrentLanguage when first asked for, and FindTable turns that name back into a table at each
 * lookup.
 */
#include "src/ui/LocalizationManager.h"

#include "engine/io/SettingsStore.h"
#include "src/shell/AppResources.h"
#include "src/shell/DebugUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

namespace pagelift {

namespace {

constexpr const char* TAG = "LocalizationManager";

std::unique_ptr<LocalizationManager>& Slot()
{
    static std::unique_ptr<LocalizationManager> instance;
    return instance;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // The four-iterator form of equal also compares lengths, so "EN" matches "en" but not "eng".
    // The casts matter because tolower is undefined for a negative char.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

LocalizationManager& LocalizationManager::Instance()
{
    // The slot is filled before the folder is read, so a failed load leaves a manager without
    // tables and is not retried here until Reset.
    if (!Slot()) {
        Slot().reset(new LocalizationManager());
        Slot()->LoadFolder(AppResources::Path("i18n"));
    }
    return *Slot();
}

void LocalizationManager::Reset()
{
    Slot().reset();
}

bool LocalizationManager::LoadFolder(const std::filesystem::path& folder)
{
    tables_.clear();
    // Emptying the name makes CurrentLanguage choose again among the new tables.
    current_.clear();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the order of Languages, which table wins a
    // duplicate name, and which one is the last-resort fallback.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        LoadFile(file);
    if (tables_.empty())
        DebugUtils::PrintLog(TAG, "LoadFolder", "no translation table in " + folder.string(), DebugUtils::LogType::Error);
    return !tables_.empty();
}

bool LocalizationManager::LoadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // With exceptions off, malformed JSON yields a discarded value, which fails the object test
    // below. That test must come first, since value() throws on anything but an object.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object() || !document.value("language", nlohmann::json()).is_string()
        || !document.value("phrases", nlohmann::json()).is_object()) {
        DebugUtils::PrintLog(TAG, "LoadFolder", "not a translation table: " + file.string(), DebugUtils::LogType::Error);
        return false;
    }
    Table table;
    table.name = document["language"].get<std::string>();
    if (document.value("code", nlohmann::json()).is_string())
        table.code = document["code"].get<std::string>();
    for (const auto& [phrase, translation] : document["phrases"].items()) {
        if (translation.is_string())
            table.phrases.emplace(phrase, translation.get<std::string>());
        else
            DebugUtils::PrintLog(TAG, "LoadFolder", file.filename().string() + ": the phrase \"" + phrase + "\" is not text",
                DebugUtils::LogType::Warning);
    }
    tables_.push_back(std::move(table));
    return true;
}

std::vector<std::string> LocalizationManager::Languages() const
{
    std::vector<std::string> names;
    for (const Table& table : tables_)
        names.push_back(table.name);
    return names;
}

const LocalizationManager::Table* LocalizationManager::FindTable(std::string_view nameOrCode) const
{
    for (const Table& table : tables_) {
        // A table without a code is matched by name alone; otherwise an empty search text would
        // match it.
        if (SameIgnoringCase(table.name, nameOrCode) || (!table.code.empty() && SameIgnoringCase(table.code, nameOrCode)))
            return &table;
    }
    return nullptr;
}

const std::string& LocalizationManager::CurrentLanguage()
{
    if (current_.empty()) {
        const Table* stored = FindTable(SettingsStore::Shared().GetString(Pref_Language_string));
        const Table* fallback = FindTable(DefaultLanguage);
        if (!fallback && !tables_.empty())
            fallback = &tables_.front();
        // The stored language wins if it has a table, then the default, then the first table. The
        // choice is not written to the settings, and with no tables the name stays empty.
        if (const Table* chosen = stored ? stored : fallback)
            current_ = chosen->name;
    }
    return current_;
}

bool LocalizationManager::SetCurrentLanguage(std::string_view nameOrCode)
{
    const Table* table = FindTable(nameOrCode);
    if (!table) {
        DebugUtils::PrintLog(TAG, "SetCurrentLanguage", "no translation table for " + std::string(nameOrCode),
            DebugUtils::LogType::Warning);
        return false;
    }
    current_ = table->name;
    // The table's own name is stored, even when the caller gave a code or another casing.
    SettingsStore::Shared().SetString(Pref_Language_string, current_);
    return true;
}

std::string LocalizationManager::GetTranslation(std::string_view phrase)
{
    const Table* table = FindTable(CurrentLanguage());
    if (!table)
        return {};
    auto found = table->phrases.find(phrase);
    return found == table->phrases.end() ? std::string() : found->second;
}

} // namespace pagelift
