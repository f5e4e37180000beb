#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/server/ServerRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace pagelift {

class DisplayPagingDot;
class GameObject;
class PanelMenu;
class ThemeScrollview;

// The theme settings panel inside the menu: the same tiles as the theme
// selection, built afresh from the server each time the panel is shown and
// destroyed when it is hidden. After a change from a tile it marks the new
// theme and dresses the menu in the new theme's pictures and music.
class PanelSetting : public Component {
public:
    static constexpr const char* TAG = "PanelSetting";

    // The panel shown now, if any (there is at most one).
    static PanelSetting* Shown() { return shown; }

    Ref<ThemeScrollview> themeScrollview;
    Ref<DisplayPagingDot> displayPagingDot;
    Ref<PanelMenu> panelMenu;
    Ref<GameObject> emptyNotice;

    Routine C_Initialize();
    std::optional<std::vector<Theme>> ConvertThemeDataToList(const std::string& themeJsonData) const;
    void OnClickExit();
    void ChangeTheme(int themeId);

    bool IsFailedConfig() const { return isFailedConfig; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool isFailedConfig = false;
    static inline PanelSetting* shown = nullptr;
};

} // namespace pagelift
