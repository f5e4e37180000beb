#pragma once

#include "engine/gfx/Sprite.h"

#include <glm/glm.hpp>

namespace pagelift {

// The round icons and the default backdrop of the menu and the theme
// screens, drawn here so that a theme without its own pictures still looks
// finished. Each picture is made once and shared.
class MenuIcons {
public:
    enum class Glyph { Play, Themes, Info, Sound, Back, Eye };

    // A disc of `colour` with a white glyph, `side` pixels across.
    static SpritePtr Round(Glyph glyph, glm::vec4 colour, int side = 192);
    // A soft sky-to-paper backdrop with a few pale circles.
    static SpritePtr Backdrop();
};

} // namespace pagelift
