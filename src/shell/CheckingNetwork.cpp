/*
 * Polls reachability every frame and drives a dialog and an icon from it. Awake claims the static
 * Instance, and isNotifyNetwork remembers that the current outage has been announced. The icon
 * belongs to the loader and is looked up afresh on each call.
 */
#include "src/shell/CheckingNetwork.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "src/shell/LoadingScene.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

namespace pagelift {

void CheckingNetwork::Awake()
{
    if (Instance && Instance != this) {
        GameObject::Destroy(&GetGameObject());
        return;
    }
    Instance = this;
    GameObject::DontDestroyOnLoad(&GetGameObject());
}

void CheckingNetwork::OnDestroy()
{
    // A duplicate destroyed by Awake must not clear the pointer to the surviving copy.
    if (Instance == this)
        Instance = nullptr;
}

void CheckingNetwork::Update()
{
    if (Application::InternetReachability() != NetworkReachability::NotReachable) {
        // Rearms the dialog, so the next outage is announced again.
        isNotifyNetwork = false;
        ShowNetworkIcon(false);
        return;
    }
    if (!isNotifyNetwork) {
        isNotifyNetwork = true;
        ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default),
            GenericModalContent("Notice", LocalizationManager::Localize(NoNetworkPhrase)),
            { ModalButton::Of("Close", ButtonColor::Close) });
    }
    ShowNetworkIcon(true);
}

void CheckingNetwork::ShowNetworkIcon(bool shown)
{
    // Without a loader or icon the call does nothing; Update tries again on the next frame.
    if (!LoadingScene::Instance || !LoadingScene::Instance->NetworkIcon)
        return;
    GameObject& icon = *LoadingScene::Instance->NetworkIcon;
    // Called every frame, so the object is touched only when its state has to change.
    if (icon.ActiveSelf() != shown)
        icon.SetActive(shown);
}

} // namespace pagelift
