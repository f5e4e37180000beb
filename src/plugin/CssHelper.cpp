#include "plugin/CssHelper.h"

#include "shell/DebugUtils.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace pagelift::plugin {

namespace {

// A selector ".key:before", then optionally the start of its rule with a
// code: punctuation, "f" and the code's word characters ("\f015"). The
// character class is the ASCII punctuation of Unicode's P category.
const std::regex& RulePattern()
{
    static const std::regex pattern(
        R"([.]((?:\w*[-*]\w*)+):before[\s]*[,]?[\s]*(?:[{]?content:(?:[!"#%&'()*,\-./:;?@\[\\\]_{}]+[f](\w+))[!"#%&'()*,\-./:;?@\[\\\]_{}]{0,2})*)");
    return pattern;
}

} // namespace

std::optional<FontIcons> CssHelper::Css2FontIcons(std::string_view sheet)
{
    if (sheet.empty())
        return std::nullopt;
    FontIcons icons;
    std::vector<std::string> sharing;
    const std::string text(sheet);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), RulePattern()); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        if (!match[2].matched) {
            // Only a selector followed by a comma shares the next rule; one
            // whose own rule has no "f" code is left out.
            if (match.str().find(',') != std::string::npos)
                sharing.push_back(match[1].str());
            else
                sharing.clear();
            continue;
        }
        const std::string code = match[2].str();
        icons.Add(match[1].str(), code);
        for (const std::string& key : sharing)
            icons.Add(key, code);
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
