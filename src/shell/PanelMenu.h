#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"

#include <vector>

namespace pagelift {

class GameObject;
class Image;
class Text;

// The menu itself: start scanning, choose the theme, read the device
// information, set the volumes. It wears the current theme's pictures.
class PanelMenu : public Component {
public:
    static constexpr const char* TAG = "PanelMenu";

    Ref<Image> backgroundMenu;
    Ref<Image> playButton;
    Ref<GameObject> pnlSettingVolume;
    // The current theme's name on the menu.
    Ref<Text> txtThemeName;

    void OnClickStart();
    void OnClickSetting();
    void OnClickInfo();
    // Opens the volume panel; an open one closes itself.
    void OnClickSound();
    // Dresses the menu in the loaded theme's pictures and plays its music.
    void LoadThemeImg();

    // Each picture is matched by the fragments of its name, in list order,
    // so a later match overwrites an earlier one and one picture may serve
    // twice; the music plays even when there are no pictures.
    void DressMenu(const std::vector<SpritePtr>& pictures, AudioClipPtr music);
};

} // namespace pagelift
