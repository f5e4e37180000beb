#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pagelift {

class DisplayUserInfo;
class PanelMenu;

// The Menu scene's start: makes sure the device has a current theme, brings
// its content up to date (asking before a download; refusing quits), loads
// its archive, dresses the menu, and then shows the menu or, once, the
// theme selection with its instructions. Runs at every opening of the menu,
// behind the loading panel.
class MenuController : public Component {
public:
    static constexpr const char* TAG = "MenuController";

    static MenuController* Instance() { return instance; }

    // The content version the check chose; empty until then.
    std::string versionBundle;
    Ref<PanelMenu> panelMenu;
    Ref<DisplayUserInfo> userInfo;

    bool CanSeeInstruction() const;
    Routine C_Start();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline MenuController* instance = nullptr;
};

} // namespace pagelift
