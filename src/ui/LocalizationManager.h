#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// The translation tables and the current language. Each language is one
// JSON file of resources/i18n: its name ("English"), its code ("EN") and its
// phrases, keyed by the English phrase. A lookup has no fallback: a phrase
// the current language lacks reads as the empty string. The current
// language is kept in the settings store, so it holds across runs.
class LocalizationManager {
public:
    static constexpr const char* Pref_Language_string = "LocalizationLanguage";
    static constexpr const char* DefaultLanguage = "English";

    // Loads the tables from the app's resources on first use.
    static LocalizationManager& Instance();
    static void Reset();

    // The translation of `phrase` in the current language.
    static std::string Localize(std::string_view phrase) { return Instance().GetTranslation(phrase); }

    // Replaces the tables with the files of `folder`; false (and a log line
    // for each bad file) when no table could be read.
    bool LoadFolder(const std::filesystem::path& folder);

    std::vector<std::string> Languages() const;
    const std::string& CurrentLanguage();
    // Takes a language's name or code, case ignored; false and a log line
    // for a language without a table.
    bool SetCurrentLanguage(std::string_view nameOrCode);
    std::string GetTranslation(std::string_view phrase);

private:
    struct Table {
        std::string name;
        std::string code;
        std::map<std::string, std::string, std::less<>> phrases;
    };

    LocalizationManager() = default;
    const Table* FindTable(std::string_view nameOrCode) const;
    bool LoadFile(const std::filesystem::path& file);

    std::vector<Table> tables_;
    std::string current_;
};

} // namespace pagelift
