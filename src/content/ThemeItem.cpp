/*
 * Drives one theme tile, from showing its state to making its theme current. A press goes through
 * a question, the token check and C_SetTheme, which checks the content version and either switches
 * at once or asks to download first. After the user agrees, C_RunConfirmPermission takes over and
 * ends in the same C_Switch and FinishChange. A preview of another theme takes this path too, then
 * opens the model scene if the theme became current. The tile may disappear while a dialog is
 * open, so the dialog callbacks hold a Ref and test it.
 */
#include "src/content/ThemeItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/content/BundleVersionChecker.h"
#include "src/content/DownloadFileHandler.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GameConfig.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "src/shell/TokenCheckReaction.h"
#include "src/ui/LoadingModal.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void ThemeItem::OnEnable()
{
    isFailedConfig = !txtItemName || !imgStick || !imgThumbnail || !btnSelect;
    if (isFailedConfig) {
        DebugUtils::PrintLog(TAG, "OnEnable", "Missing references.", DebugUtils::LogType::Error);
        SetEnabled(false);
    }
}

void ThemeItem::SetSelected(bool isSelected)
{
    if (btnSelect)
        btnSelect->interactable = !isSelected;
    if (imgStick)
        imgStick->SetActive(isSelected);
    // Even the current theme's tile hides its preview control unless the configuration value is 1.
    if (btnPreviewTheme)
        btnPreviewTheme->GetGameObject().SetActive(isSelected && GameConfigStatic::config.Config_PreviewInGame == 1);
}

void ThemeItem::Selectable(bool selectable)
{
    if (btnSelect)
        btnSelect->interactable = selectable;
}

void ThemeItem::SetThumbnail(SpritePtr picture)
{
    if (imgThumbnail)
        imgThumbnail->sprite = std::move(picture);
}

void ThemeItem::SetItemName(const std::string& name)
{
    if (txtItemName)
        txtItemName->SetText(name);
}

namespace {

const std::string DefaultPopup = LoadingScene::PopupName(LoadingScene::PopupType::Default);
const std::string LoadingPopup = LoadingScene::PopupName(LoadingScene::PopupType::Loading);

bool IsCurrentTheme(int themeId)
{
    const std::shared_ptr<Theme>& current = GlobalData::Instance().CurrentTheme();
    return current && current->themeId == themeId;
}

} // namespace

void ThemeItem::CloseLoadingDialogs()
{
    ModalManager::RemoveAll<LoadingModal>(false);
}

// The routine is passed as a member pointer and started only on "Yes"; "No" carries no action.
void ThemeItem::Ask(const char* question, Routine (ThemeItem::*onYes)())
{
    Ref<ThemeItem> self(this);
    ModalManager::Show(DefaultPopup, GenericModalContent("Notice", question),
        {
            ModalButton::Of("No", ButtonColor::No),
            ModalButton::Of("Yes", ButtonColor::Yes, [self, onYes] {
                if (self)
                    self->StartRoutine((self.Get()->*onYes)());
            }),
        });
}

void ThemeItem::PressTheme()
{
    Ask("Do you want to change to this theme?", &ThemeItem::C_CheckTokenAndSetTheme);
}

void ThemeItem::PreviewTheme()
{
    // No question and no token check here, since the current theme does not have to change.
    if (IsCurrentTheme(ThemeId)) {
        SceneRouter::Load(SceneNameEnum::Name(SceneName::Model));
        return;
    }
    Ask("Do you want to preview this theme?", &ThemeItem::C_PreviewTheme);
}

int ThemeItem::ValidateToken()
{
    const ApiController::TokenCheck check = ApiController::Instance().CheckToken(GlobalData::Instance().UserToken());
    TokenCheckReaction::BeforeAction(TokenCheckReaction::Classify(check.code, check.device.has_value()));
    return check.code;
}

Routine ThemeItem::C_CheckTokenAndSetTheme()
{
    if (ValidateToken() == 1)
        co_await C_SetTheme();
}

Routine ThemeItem::C_SetTheme()
{
    ModalManager::Show(LoadingPopup, LoadingModalContent("Changing theme"));
    // The version check below is not awaited, so this pause gives the dialog a chance to be drawn
    // first.
    co_await Seconds(0.1);
    // Holding a shared pointer keeps the theme alive even if the dictionary drops it meanwhile.
    std::shared_ptr<Theme> theme;
    for (const auto& [name, owned] : GlobalData::Instance().UserContentDic()) {
        if (owned && owned->themeId == ThemeId) {
            theme = owned;
            break;
        }
    }
    if (!theme) {
        DebugUtils::PrintLog(TAG, "C_SetTheme", "the account does not own theme " + std::to_string(ThemeId),
            DebugUtils::LogType::Warning);
        CloseLoadingDialogs();
        co_return;
    }
    BundleVersionChecker checker(theme);
    if (!checker.CheckVersion(false)) {
        DebugUtils::PrintLog(TAG, "C_SetTheme", "Failed to check version.", DebugUtils::LogType::Error);
        CloseLoadingDialogs();
        co_return;
    }
    DownloadFileHandler* downloader = DownloadFileHandler::Instance();
    // A missing handler is treated like an empty queue: the switch goes ahead without a question.
    if (!downloader || downloader->AdditionalResourceCount() == 0) {
        bool switched = false;
        co_await C_Switch(switched);
        if (switched)
            FinishChange();
        co_return;
    }
    Ref<ThemeItem> self(this);
    Ref<DownloadFileHandler> queue(downloader);
    // This routine ends once the question is asked; closing the loading dialog is left to the
    // confirm and cancel paths.
    downloader->AskForPermission(
        [self] {
            if (self)
                self->StartRoutine(self->C_RunConfirmPermission());
        },
        [queue] {
            // Emptied so that the refused files do not count towards the next theme change.
            if (queue)
                queue->ClearQueue();
            CloseLoadingDialogs();
        });
}

Routine ThemeItem::C_RunConfirmPermission()
{
    // Gives a confirmed download time to start; if none is running after half a second, the switch
    // follows directly.
    co_await Seconds(waitForCheckingBundle);
    auto downloading = [] { return DownloadFileHandler::Instance() && DownloadFileHandler::Instance()->IsDownloading(); };
    if (downloading()) {
        // Also true when the handler is gone, so the wait does not hang on a missing object.
        auto finished = [] { return !DownloadFileHandler::Instance() || !DownloadFileHandler::Instance()->IsDownloading(); };
        co_await Until(finished);
    }
    ModalManager::Show(LoadingPopup, LoadingModalContent("Changing theme \n " + LocalizationManager::Localize("Please wait…")));
    bool switched = false;
    co_await C_Switch(switched);
    if (switched)
        FinishChange();
}

Routine ThemeItem::C_Switch(bool& switched)
{
    // The server is asked first: if it refuses, the local theme is unchanged and the socket has
    // not been told.
    if (!ApiController::Instance().SetUserCurrentTheme(ThemeId)) {
        DebugUtils::PrintLog(TAG, "C_Switch", "the server did not take theme " + std::to_string(ThemeId),
            DebugUtils::LogType::Error);
        CloseLoadingDialogs();
        co_return;
    }
    // Set as soon as the server accepts, so the early return below still counts as switched.
    switched = true;
    GlobalData& data = GlobalData::Instance();
    data.SetCurrentTheme(nullptr);
    if (SocketController* socket = SocketController::Instance())
        socket->NotifyChangeTheme();
    // A copy of the pointer, so the theme outlives the load even if the current theme is replaced
    // meanwhile.
    const std::shared_ptr<Theme> theme = data.CurrentTheme();
    if (!theme || !Preload::Instance)
        co_return;
    // The load runs on the start-up controller, which outlives this tile.
    RoutineHandle load = Preload::Instance->StartRoutine(Preload::Instance->C_LoadBundle(*theme, theme->dlcs));
    co_await Until([&load] { return !load.Running(); });
}

void ThemeItem::FinishChange()
{
    // Loading dialogs go before the notice opens. C_PreviewTheme waits for the dialog count to
    // reach zero, so one left behind would hold it up.
    CloseLoadingDialogs();
    OnSelected.Invoke(ThemeId);
    ModalManager::Show(DefaultPopup, GenericModalContent("Notice", LocalizationManager::Localize("Change theme success.")),
        { ModalButton::Of("Close", ButtonColor::Success) });
}

// A preview shows the theme only once it is current: a refused download, a
// failed check or a refused change leaves the user where they were.
Routine ThemeItem::C_PreviewTheme()
{
    if (ValidateToken() != 1)
        co_return;
    co_await C_SetTheme();
    // C_SetTheme can return with the download question still open, so its return alone does not
    // mean the change is over.
    co_await Until([] { return ModalManager::Count() == 0; });
    if (IsCurrentTheme(ThemeId))
        SceneRouter::Load(SceneNameEnum::Name(SceneName::Model));
    else
        DebugUtils::PrintLog(TAG, "C_PreviewTheme", "theme " + std::to_string(ThemeId) + " was not made current",
            DebugUtils::LogType::Warning);
}

} // namespace pagelift
