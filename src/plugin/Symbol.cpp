/*
 * Keeps one icon list shared by the whole process and uses it to turn an icon name into glyph
 * text. LoadData and LoadTextAsset each replace the list, and Start looks at it just once, so it
 * must be loaded before then; a later load does not change texts already set.
 */
#include "src/plugin/Symbol.h"

#include "src/plugin/CssHelper.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace pagelift::tools {

namespace {

std::optional<plugin::FontIcons>& SharedIcons()
{
    static std::optional<plugin::FontIcons> icons;
    return icons;
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // For "  home " first is 2 and the last kept index is 5, so the length is 5 - 2 + 1 = 4.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

const std::optional<plugin::FontIcons>& Symbol::Fontdata() { return SharedIcons(); }

void Symbol::LoadData(const std::filesystem::path& rawFilesFolder)
{
    SharedIcons() = plugin::FontIcons::LoadData({}, rawFilesFolder);
}

void Symbol::LoadTextAsset(std::string_view sheet) { SharedIcons() = plugin::CssHelper::Css2FontIcons(sheet); }

void Symbol::ResetFontdata() { SharedIcons().reset(); }

void Symbol::Start()
{
    Text* text = GetGameObject().GetComponent<Text>();
    if (!text || symbol.empty() || !SharedIcons())
        return;
    const std::string glyph = (*SharedIcons())[Trimmed(symbol)].Code();
    if (!glyph.empty())
        text->SetText(glyph);
}

} // namespace pagelift::tools
