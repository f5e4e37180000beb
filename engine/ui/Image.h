#pragma once

#include "gfx/Sprite.h"
#include "ui/Graphic.h"

namespace pagelift {

// A picture filling its element: a sprite, a whole texture (a render target
// shown live, say), or with neither a plain rectangle of its colour.
class Image : public Graphic {
public:
    SpritePtr sprite;
    TexturePtr texture;
    // Keeps the picture's aspect ratio, centred in the element.
    bool preserveAspect = false;

    void Paint(const Painter& painter) override;
};

} // namespace pagelift
