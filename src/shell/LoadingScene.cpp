/*
 * Registers itself as the loader behind SceneRouter, so that a routed scene change shows the
 * panel, waits and then loads asynchronously. The end of the load does not close the panel:
 * CloseLoadingScene has to be called for that, and it switches the panel off once the hide state
 * has finished. The dialogs go through ModalManager, and their buttons carry the callbacks that
 * log out, end the login or run the caller's action.
 */
#include "src/shell/LoadingScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "engine/ui/Animator.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void LoadingScene::Awake()
{
    themeImage = std::make_shared<ThemeImage>();
    // A duplicate returns before it touches Instance or the router, so the first loader stays
    // registered.
    if (Instance && Instance != this) {
        GameObject::Destroy(&GetGameObject());
        return;
    }
    Instance = this;
    GameObject::DontDestroyOnLoad(&GetGameObject());
    SceneRouter::SetLoader([](std::string_view sceneName) {
        // Instance is looked up at each call, not captured; without one the engine changes the
        // scene directly, with no panel.
        if (Instance)
            Instance->LoadScene(std::string(sceneName));
        else
            Engine::Current().LoadScene(sceneName);
    });
}

void LoadingScene::OnDestroy()
{
    // A duplicate destroyed from Awake must leave the first loader's registration alone.
    if (Instance != this)
        return;
    Instance = nullptr;
    SceneRouter::SetLoader({});
}

void LoadingScene::LoadScene(const std::string& sceneName)
{
    StartRoutine(C_LoadScene(sceneName));
}

Routine LoadingScene::C_LoadScene(std::string sceneName)
{
    isReadyToCloseLoadingScene = false;
    ShowPanel();
    co_await Seconds(LoadDelaySeconds);
    DebugUtils::PrintLog(TAG, "C_LoadScene", "loading " + sceneName);
    operation = Engine::Current().LoadSceneAsync(sceneName);
}

// The engine activates a loaded scene as soon as it is built; the handle is
// dropped once that has happened.
void LoadingScene::Update()
{
    if (operation && operation->IsDone())
        operation.reset();
}

void LoadingScene::ShowPanel()
{
    if (!panelLoading)
        return;
    panelLoading->GetGameObject().SetActive(true);
    // A hide still under way may have its handler registered; left in place, it could switch off
    // the panel that is now being shown again.
    panelLoading->onStateFinished.Remove(this);
    panelLoading->Play(Show);
}

void LoadingScene::CloseLoadingScene()
{
    isReadyToCloseLoadingScene = true;
    if (!panelLoading)
        return;
    panelLoading->Play(Hide);
    // A hidden panel leaves the tree so that it takes no touches.
    panelLoading->onStateFinished.Add(this, [this](const std::string& state) {
        // Other finished states are ignored, and the handler removes itself so that it serves one
        // hide only.
        if (state == Hide && panelLoading) {
            panelLoading->onStateFinished.Remove(this);
            panelLoading->GetGameObject().SetActive(false);
        }
    });
}

bool LoadingScene::PanelShown() const
{
    return panelLoading && panelLoading->GetGameObject().ActiveSelf();
}

void LoadingScene::DoInternetErrorWhenCheckingToken(std::function<void()> afterClose)
{
    const std::string body = LocalizationManager::Localize("Device is not valid!") + "\n"
        + LocalizationManager::Localize("Internet error!");
    ModalManager::Show(PopupName(PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of("Close", ButtonColor::Close, std::move(afterClose)) });
}

void LoadingScene::DoDisableDevice()
{
    // Logout here only opens the confirmation; nothing is logged out until Yes is pressed there.
    ModalManager::Show(PopupName(PopupType::Default), GenericModalContent("Warning", "Your device has been disabled"),
        {
            ModalButton::Of("Close", ButtonColor::TextNo),
            ModalButton::Of("Logout", ButtonColor::TextYes, [this] { ShowLogoutConfirmation(); }),
        });
}

void LoadingScene::ShowLogoutConfirmation()
{
    auto logout = [this] {
        // Tested when Yes is pressed, so an operation set while the dialog is open still counts.
        if (logoutDevice)
            logoutDevice();
        else
            DebugUtils::PrintLog(TAG, "ShowLogoutConfirmation", "no logout operation is set", DebugUtils::LogType::Warning);
    };
    ModalManager::Show(PopupName(PopupType::Default), GenericModalContent("Logout device", "Are you sure logging out?"),
        { ModalButton::Of("No", ButtonColor::No), ModalButton::Of("Yes", ButtonColor::Yes, logout) });
}

void LoadingScene::DoWhenDeviceIsUnthorized()
{
    auto endLogin = [this] {
        // Cleared before the scene check, so the login ends even when the Login scene is already
        // open.
        GlobalData::Instance().ResetGlobalData();
        const std::string_view login = SceneNameEnum::Name(SceneName::Login);
        if (!SceneRouter::IsActive(login))
            StartRoutine(C_LoadScene(std::string(login)));
    };
    ModalManager::Show(PopupName(PopupType::Default),
        GenericModalContent("Notice", LocalizationManager::Localize("Device is not valid!")),
        { ModalButton::Of("Close", ButtonColor::Close, endLogin) });
}

} // namespace pagelift
