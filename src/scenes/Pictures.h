#pragma once

#include "engine/gfx/Sprite.h"

#include <glm/glm.hpp>

namespace pagelift {

// The interface pictures that the app draws itself: rounded panels and
// buttons with simple white marks, made once and shared.
class Pictures {
public:
    enum class Mark { None, Check, Cross, Star, NoSignal };

    // A rounded rectangle of `size` pixels in `colour` with a white mark in
    // its middle.
    static SpritePtr Rounded(glm::ivec2 size, float radius, glm::vec4 colour, Mark mark = Mark::None);
    // A flag-like language badge: two horizontal bands.
    static SpritePtr Badge(glm::vec4 top, glm::vec4 bottom, Mark mark = Mark::None);
};

} // namespace pagelift
