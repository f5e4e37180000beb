#pragma once

#include "engine/core/Component.h"
#include "engine/gfx/Sprite.h"

namespace pagelift {

// One paging dot: shows one picture when selected and another when not.
class DotBehavior : public Component {
public:
    SpritePtr Sprite_Select;
    SpritePtr Sprite_Unselect;
    bool IsSelected = false;

    void SetSelect(bool isSelect);
};

} // namespace pagelift
