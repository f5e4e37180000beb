#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"

#include <string>

namespace pagelift {

class Button;
class GameObject;
class Image;
class Text;

// One tile of the theme list: the theme's name and thumbnail, a check mark
// on the device's current theme, and a preview control on it. Pressing the
// tile offers to make its theme current.
class ThemeItem : public Component {
public:
    static constexpr const char* TAG = "ThemeItem";

    Ref<Text> txtItemName;
    Ref<GameObject> imgStick;
    Ref<Image> imgThumbnail;
    Ref<Button> btnSelect;
    Ref<Button> btnPreviewTheme;

    int ThemeId = 0;
    // Raised with the theme id once the theme has been made current.
    Event<int> OnSelected;

    // The current theme's tile cannot be pressed, shows the check mark and,
    // when previews are on, the preview control.
    void SetSelected(bool isSelected);
    void Selectable(bool selectable);
    void SetThumbnail(SpritePtr picture);
    void SetItemId(int id) { ThemeId = id; }
    void SetItemName(const std::string& name);

    // Asks whether to make this theme current; "Yes" checks the token and
    // changes the theme.
    void PressTheme();
    // The current theme opens in the model scene at once; another is made
    // current first, after a question.
    void PreviewTheme();
    // Checks the device's token; any code but 1 has opened its dialog and
    // stops the caller.
    int ValidateToken();

    Routine C_CheckTokenAndSetTheme();
    // Brings the theme's content up to date and makes it current, behind a
    // loading dialog; asks before downloading. Ends at the question when
    // files are missing: "Download" goes on in C_RunConfirmPermission.
    Routine C_SetTheme();
    Routine C_RunConfirmPermission();
    Routine C_PreviewTheme();

    bool IsFailedConfig() const { return isFailedConfig; }

    static constexpr double waitForCheckingBundle = 0.5;

protected:
    void OnEnable() override;

private:
    // A "No"/"Yes" question whose "Yes" starts `onYes` on this tile.
    void Ask(const char* question, Routine (ThemeItem::*onYes)());
    // Tells the server, the room and the archive loader; false (the theme
    // unchanged) when the server refused the theme.
    Routine C_Switch(bool& switched);
    void FinishChange();
    static void CloseLoadingDialogs();

    bool isFailedConfig = false;
};

} // namespace pagelift
