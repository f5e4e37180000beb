/*
 * Runs the theme selection scene: enabling it builds the theme list, closes the loading scene and
 * then starts the instructions if they are due. The list work is delegated to ThemeList and
 * leaving to ThemeExit. Whether the instructions were shown is kept in SettingsStore, not in the
 * controller.
 */
#include "src/content/SelectThemeController.h"

#include "engine/core/GameObject.h"
#include "engine/io/SettingsStore.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/InstructionManager.h"
#include "src/content/ThemeExit.h"
#include "src/content/ThemeList.h"
#include "src/content/ThemeScrollview.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GameConfig.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"

namespace pagelift {

void SelectThemeController::OnEnable()
{
    isFailedConfig = !themeScrollview || !displayPagingDot;
    if (isFailedConfig) {
        DebugUtils::PrintLog(TAG, "OnEnable", "Missing references.", DebugUtils::LogType::Error);
        return;
    }
    // Registered only past the reference check; OnDestroy, not disabling, takes it back.
    instance = this;
    StartRoutine(C_Initialize());
}

void SelectThemeController::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

Routine SelectThemeController::C_Initialize()
{
    // Lives in this routine's frame, which stays in place while C_Show writes to it by reference.
    std::size_t shown = 0;
    co_await ThemeList::C_Show(*themeScrollview, *displayPagingDot, TAG, shown);
    if (emptyNotice)
        emptyNotice->SetActive(shown == 0);
    if (LoadingScene::Instance)
        LoadingScene::Instance->CloseLoadingScene();
    if (CanSeeInstruction()) {
        StartSelectThemeInstrution();
        // Stored as soon as the instructions start, so leaving midway does not bring them back.
        SettingsStore::Shared().SetInt(Pref_SelectThemeInstruction, 1);
    }
}

std::optional<std::vector<Theme>> SelectThemeController::ConvertThemeDataToList(const std::string& themeJsonData) const
{
    return ThemeList::Parse(themeJsonData, TAG);
}

void SelectThemeController::OnClickExit()
{
    ThemeExit::ToMenu();
}

void SelectThemeController::ChangeTheme(int)
{
    if (themeScrollview && displayPagingDot)
        ThemeList::MarkCurrent(*themeScrollview, *displayPagingDot);
}

void SelectThemeController::ChangeToPreview()
{
    SceneRouter::Load(SceneNameEnum::Name(SceneName::Model));
}

bool SelectThemeController::CanSeeInstruction()
{
    // -1 is the default for a key never written; C_Initialize stores 1, which makes this false
    // from then on.
    return SettingsStore::Shared().GetInt(Pref_SelectThemeInstruction, -1) == -1
        && GameConfigStatic::config.Config_InstructionInGame == 1;
}

void SelectThemeController::StartSelectThemeInstrution()
{
    if (instructionManager)
        instructionManager->StartInstruction();
}

} // namespace pagelift
