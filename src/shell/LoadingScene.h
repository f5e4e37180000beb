#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneLoad.h"
#include "src/server/ThemeImage.h"

#include <functional>
#include <memory>
#include <string>

namespace pagelift {

class Animator;
class GameObject;
class ModalManager;

// The one scene loader, with its full-screen loading panel, the network icon
// and the dialogs that report the device's state. It lives for the whole
// process; a second copy removes itself. Every scene change of the app goes
// through it, except the direct returns to "Preload".
class LoadingScene : public Component {
public:
    enum class PopupType { Default = 0, Loading = 1 };
    static const char* PopupName(PopupType type) { return type == PopupType::Loading ? "Loading" : "Default"; }

    static constexpr const char* TAG = "LoadingScene";
    static constexpr const char* Show = "Show";
    static constexpr const char* Hide = "Hide";
    static constexpr double LoadDelaySeconds = 0.3;
    static inline LoadingScene* Instance = nullptr;

    Ref<ModalManager> modalManager;
    Ref<Animator> panelLoading;
    Ref<GameObject> NetworkIcon;
    std::shared_ptr<ThemeImage> themeImage;
    bool isReadyToCloseLoadingScene = false;
    std::shared_ptr<SceneLoad> operation;
    // The REST client's device logout, run by "Yes" in the logout confirmation.
    std::function<void()> logoutDevice;

    // Starts C_LoadScene and returns at once.
    void LoadScene(const std::string& sceneName);
    // Shows the panel, waits 0.3 s, then loads the scene; the panel stays
    // until the new scene calls CloseLoadingScene.
    Routine C_LoadScene(std::string sceneName);
    void CloseLoadingScene();
    bool PanelShown() const;

    // `afterClose` runs when the visitor closes the notice (none: it only closes).
    void DoInternetErrorWhenCheckingToken(std::function<void()> afterClose = {});
    void DoDisableDevice();
    void DoWhenDeviceIsUnthorized();
    void ShowLogoutConfirmation();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowPanel();
};

} // namespace pagelift
