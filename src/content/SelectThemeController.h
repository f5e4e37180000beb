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
class InstructionManager;
class ThemeScrollview;

// The theme selection scene: the account's themes as tiles with the current
// one marked, the instructions on a first visit, and the way back to the
// menu once the device has a theme.
class SelectThemeController : public Component {
public:
    static constexpr const char* TAG = "SelectThemeController";
    static constexpr const char* Pref_SelectThemeInstruction = "SelectThemeInstruction";

    // The controller of the open selection scene, if any.
    static SelectThemeController* Instance() { return instance; }

    Ref<ThemeScrollview> themeScrollview;
    Ref<DisplayPagingDot> displayPagingDot;
    Ref<InstructionManager> instructionManager;
    // Shown when the account has no theme to list.
    Ref<GameObject> emptyNotice;

    Routine C_Initialize();
    std::optional<std::vector<Theme>> ConvertThemeDataToList(const std::string& themeJsonData) const;
    void OnClickExit();
    // Marks the current theme's tile and dot again (after a change).
    void ChangeTheme(int themeId);
    void ChangeToPreview();
    // True while the instructions have not been shown and the game
    // configuration allows them (the menu asks the same).
    static bool CanSeeInstruction();
    void StartSelectThemeInstrution();

    bool IsFailedConfig() const { return isFailedConfig; }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool isFailedConfig = false;
    static inline SelectThemeController* instance = nullptr;
};

} // namespace pagelift
