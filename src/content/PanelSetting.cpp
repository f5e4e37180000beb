/*
 * Fills the settings panel with theme tiles when it is enabled and empties it when disabled.
 * Listing, parsing and marking are left to ThemeList, which SelectThemeController uses too; this
 * class adds the shown pointer, the empty notice and the menu refresh.
 */
#include "src/content/PanelSetting.h"

#include "engine/core/GameObject.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/ThemeExit.h"
#include "src/content/ThemeList.h"
#include "src/content/ThemeScrollview.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/PanelMenu.h"

namespace pagelift {

void PanelSetting::OnEnable()
{
    isFailedConfig = !themeScrollview || !displayPagingDot;
    if (isFailedConfig) {
        DebugUtils::PrintLog(TAG, "OnEnable", "Missing references.", DebugUtils::LogType::Error);
        return;
    }
    shown = this;
    StartRoutine(C_Initialize());
}

void PanelSetting::OnDisable()
{
    // Another panel may have taken the slot since, and its entry must stay.
    if (shown == this)
        shown = nullptr;
    if (themeScrollview)
        themeScrollview->RemoveThemeItems();
    if (displayPagingDot)
        displayPagingDot->RemoveDots();
}

Routine PanelSetting::C_Initialize()
{
    std::size_t count = 0;
    co_await ThemeList::C_Show(*themeScrollview, *displayPagingDot, TAG, count);
    // A reply that could not be parsed also counts as zero themes and shows the notice.
    if (emptyNotice)
        emptyNotice->SetActive(count == 0);
    if (LoadingScene::Instance)
        LoadingScene::Instance->CloseLoadingScene();
}

std::optional<std::vector<Theme>> PanelSetting::ConvertThemeDataToList(const std::string& themeJsonData) const
{
    return ThemeList::Parse(themeJsonData, TAG);
}

void PanelSetting::OnClickExit()
{
    ThemeExit::ToMenu();
}

void PanelSetting::ChangeTheme(int)
{
    if (themeScrollview && displayPagingDot)
        ThemeList::MarkCurrent(*themeScrollview, *displayPagingDot);
    // Runs even without the list references, as the refresh needs only panelMenu.
    if (panelMenu)
        panelMenu->LoadThemeImg();
}

} // namespace pagelift
