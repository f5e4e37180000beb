/*
 * Runs the menu's opening as one routine: current theme, version check, possible download, archive
 * load, then dressing the menu. Without a usable theme it goes to the theme selection, and a
 * failed check ends the routine. The theme comes from GlobalData, the chosen version is kept in
 * versionBundle for the device line, and PanelMenu takes its pictures after the archive load has
 * ended.
 */
#include "src/shell/MenuController.h"

#include "engine/core/Application.h"
#include "engine/ui/Text.h"
#include "src/content/BundleVersionChecker.h"
#include "src/content/DownloadFileHandler.h"
#include "src/content/SelectThemeController.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/DisplayUserInfo.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/PanelMenu.h"
#include "src/shell/Preload.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void MenuController::Awake()
{
    if (!instance)
        instance = this;
}

void MenuController::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void MenuController::Start()
{
    // C_Start uses panelMenu without testing it again.
    if (!panelMenu) {
        DebugUtils::PrintLog(TAG, "Start", "Missing references.", DebugUtils::LogType::Error);
        return;
    }
    StartRoutine(C_Start());
}

bool MenuController::CanSeeInstruction() const
{
    return SelectThemeController::CanSeeInstruction();
}

Routine MenuController::C_Start()
{
    // Held as a copy of the pointer, so the theme stays alive across the waits even if the cache
    // is replaced meanwhile.
    const std::shared_ptr<Theme> theme = GlobalData::Instance().CurrentTheme();
    if (!theme || theme->themeId == 0) {
        SceneRouter::Load(SceneNameEnum::Name(SceneName::SelectTheme));
        co_return;
    }
    if (panelMenu->txtThemeName)
        panelMenu->txtThemeName->SetText(theme->title.empty() ? theme->name : theme->title);

    BundleVersionChecker checker(theme);
    if (!checker.CheckVersion(false)) {
        // The check's own dialog stays up over the loading panel; once the
        // visitor has closed it, the menu starts again and asks the server
        // anew, so a passing server fault is no dead end.
        DebugUtils::PrintLog(TAG, "Start", "Failed to check version.", DebugUtils::LogType::Error);
        // With no dialog open there is nothing to wait for, and reloading at once could repeat the
        // failure without end.
        if (ModalManager::Count() == 0)
            co_return;
        auto closed = [] { return ModalManager::Count() == 0; };
        co_await Until(closed);
        SceneRouter::Load(SceneNameEnum::Name(SceneName::Menu));
        co_return;
    }
    // Set before Refresh, which reads it back through Instance.
    versionBundle = BundleVersionChecker::versionBundle;
    if (userInfo)
        userInfo->Refresh();

    DownloadFileHandler* downloader = DownloadFileHandler::Instance();
    if (downloader && downloader->AdditionalResourceCount() > 0) {
        downloader->AskForPermission({}, [] { Application::Quit(); });
        // The handler is looked up anew at each test, and its absence ends the wait. Otherwise
        // both the question and the download must be over.
        auto settled = [] {
            DownloadFileHandler* handler = DownloadFileHandler::Instance();
            return !handler || (!handler->IsDownloading() && !handler->IsAskingForDownloading());
        };
        co_await Until(settled);
    }

    if (Preload::Instance) {
        // The load runs on the start-up controller, which outlives the menu.
        RoutineHandle load = Preload::Instance->StartRoutine(Preload::Instance->C_LoadBundle(*theme, theme->dlcs));
        // The handle lives in this routine's frame, so the reference stays valid during the wait.
        co_await Until([&load] { return !load.Running(); });
    } else {
        DebugUtils::PrintLog(TAG, "Start", "no start-up controller to load the theme", DebugUtils::LogType::Error);
    }

    // Reads the pictures and music held by BundleManager, so it has to follow the load.
    panelMenu->LoadThemeImg();
    if (CanSeeInstruction())
        SceneRouter::Load(SceneNameEnum::Name(SceneName::SelectTheme));
    else if (LoadingScene::Instance)
        LoadingScene::Instance->CloseLoadingScene();
}

} // namespace pagelift
