#include "src/plugin/CssHelper.h"

#include "src/shell/DebugUtils.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pagelift::plugin {

namespace {

bool IsWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The ASCII characters of Unicode's punctuation category.
bool IsPunctuation(char c)
{
    return std::string_view("!\"#%&'()*,-./:;?@[\\]_{}").find(c) != std::string_view::npos;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

struct Rule {
    std::string key;
    std::optional<std::string> code;
    bool shared = false; // a comma followed the selector
    std::size_t end = 0;
};

// One content declaration, `{`? "content:" punctuation "f" code punctuation{0,2},
// read from `at`; the position after it and its code, or none.
std::optional<std::pair<std::size_t, std::string>> Content(std::string_view sheet, std::size_t at)
{
    if (at < sheet.size() && sheet[at] == '{')
        ++at;
    if (sheet.substr(at, 8) != "content:")
        return std::nullopt;
    at += 8;
    const std::size_t marks = at;
    while (at < sheet.size() && IsPunctuation(sheet[at]))
        ++at;
    if (at == marks || at >= sheet.size() || sheet[at] != 'f')
        return std::nullopt;
    const std::size_t code = ++at;
    while (at < sheet.size() && IsWord(sheet[at]))
        ++at;
    if (at == code)
        return std::nullopt;
    std::pair<std::size_t, std::string> found { at, std::string(sheet.substr(code, at - code)) };
    for (int i = 0; i < 2 && found.first < sheet.size() && IsPunctuation(sheet[found.first]); ++i)
        ++found.first;
    return found;
}

// A selector ".key:before" at `at` (the key made of word characters, "-" and
// "*", with at least one of the last two), then optional spaces, a comma and
// spaces, then any number of content declarations; the last one's code wins.
std::optional<Rule> RuleAt(std::string_view sheet, std::size_t at)
{
    Rule rule;
    std::size_t end = at + 1;
    bool separated = false;
    while (end < sheet.size() && (IsWord(sheet[end]) || sheet[end] == '-' || sheet[end] == '*')) {
        separated = separated || !IsWord(sheet[end]);
        ++end;
    }
    if (!separated || sheet.substr(end, 7) != ":before")
        return std::nullopt;
    rule.key = std::string(sheet.substr(at + 1, end - at - 1));
    end += 7;
    while (end < sheet.size() && IsSpace(sheet[end]))
        ++end;
    if (end < sheet.size() && sheet[end] == ',') {
        rule.shared = true;
        ++end;
    }
    while (end < sheet.size() && IsSpace(sheet[end]))
        ++end;
    while (const auto content = Content(sheet, end)) {
        end = content->first;
        rule.code = content->second;
    }
    rule.end = end;
    return rule;
}

} // namespace

std::optional<FontIcons> CssHelper::Css2FontIcons(std::string_view sheet)
{
    if (sheet.empty())
        return std::nullopt;
    FontIcons icons;
    // FontIcons::Add's rules, with a set of the names so far: a full icon font
    // has about a thousand names.
    std::unordered_set<std::string> names;
    const auto add = [&](const std::string& key, const std::string& code) {
        if (!key.empty() && !code.empty() && names.insert(key).second)
            icons.Datas.emplace_back(key, code);
    };
    std::vector<std::string> sharing;
    for (std::size_t at = sheet.find('.'); at != std::string_view::npos; at = sheet.find('.', at)) {
        const std::optional<Rule> rule = RuleAt(sheet, at);
        if (!rule) {
            ++at;
            continue;
        }
        at = rule->end;
        if (!rule->code) {
            // Only a selector followed by a comma shares the next rule; one
            // whose own rule has no "f" code is left out.
            if (rule->shared)
                sharing.push_back(rule->key);
            else
                sharing.clear();
            continue;
        }
        add(rule->key, *rule->code);
        for (const std::string& key : sharing)
            add(key, *rule->code);
        sharing.clear();
    }
    return icons;
}

std::optional<FontIcons> CssHelper::ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        DebugUtils::PrintLog(TAG, "ReadFile", "cannot read the style sheet " + file.string(), DebugUtils::LogType::Warning);
        return std::nullopt;
    }
    const std::string sheet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Css2FontIcons(sheet);
}

} // namespace pagelift::plugin
