/*
 * Turns the server's reply into themes, builds tiles and dots from them and marks the current one,
 * for both theme screens. Marking comes last because it works on the tiles and dots just built.
 */
#include "src/content/ThemeList.h"

#include "src/content/DisplayPagingDot.h"
#include "src/content/ThemeScrollview.h"
#include "src/server/ApiController.h"
#include "src/server/JsonHelper.h"
#include "src/server/ResponseDocuments.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"

namespace pagelift {

std::optional<std::vector<Theme>> ThemeList::Parse(const std::string& themeJsonData, const char* tag)
{
    if (themeJsonData.empty() || !JsonHelper::IsValidJson(themeJsonData))
        return std::nullopt;
    auto themes = ResponseDocuments::AccountThemes(themeJsonData);
    if (!themes) {
        DebugUtils::PrintLog(tag, "ConvertThemeDataToList", themes.Error(), DebugUtils::LogType::Error);
        return std::nullopt;
    }
    return std::move(themes.Value());
}

Routine ThemeList::C_Show(ThemeScrollview& scrollview, DisplayPagingDot& dots, const char* tag, std::size_t& shown)
{
    // A reply that cannot be parsed becomes an empty list, so shown is 0 and the callers turn on
    // their empty notice.
    std::vector<Theme> themes = Parse(ApiController::Instance().GetThemesInAccount(), tag).value_or(std::vector<Theme> {});
    // Counted before the move, after which the vector's contents can no longer be relied on.
    shown = themes.size();
    co_await scrollview.C_GenerateThemes(std::move(themes));
    dots.GenerateDots(static_cast<int>(shown));
    MarkCurrent(scrollview, dots);
}

void ThemeList::MarkCurrent(ThemeScrollview& scrollview, DisplayPagingDot& dots)
{
    const std::shared_ptr<Theme>& current = GlobalData::Instance().CurrentTheme();
    // SelectTheme's result picks the dot, which keeps tile and dot in step; without a current
    // theme no mark is changed.
    if (current)
        dots.SelectDot(scrollview.SelectTheme(current->themeId));
}

} // namespace pagelift
