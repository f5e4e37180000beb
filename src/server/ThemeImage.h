#pragma once

#include "engine/gfx/Sprite.h"

namespace pagelift {

// The current theme's scan background and send-button pictures, carried by
// the scene loader from the menu to the scan panel.
struct ThemeImage {
    SpritePtr Sprite_Scan;
    SpritePtr Sprite_SendButton;
};

} // namespace pagelift
