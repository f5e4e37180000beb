#pragma once

namespace pagelift {

class GameObject;
class PanelMenu;

// The Menu scene on the 1920x1080 reference: the theme's backdrop, the
// current theme, the start button, the buttons for the themes, the device
// information and the sound, the language picker, the device line, and
// the volume and theme overlays (hidden).
class MenuScene {
public:
    static void Build();
    // The menu panel alone under `parent` (the scene's canvas).
    static PanelMenu* BuildPanel(GameObject* parent);
};

} // namespace pagelift
