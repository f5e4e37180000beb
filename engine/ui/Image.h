#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace pagelift {

// A picture filling its element: a sprite, a whole texture (a render target
// shown live, say), or with neither a plain rectangle of its colour.
class Image : public Graphic {
public:
    SpritePtr sprite;
    TexturePtr texture;
    // Simple stretches the picture over the element; Sliced keeps the
    // sprite's borders at their size and stretches only the middle (a
    // button or dialog frame of any size from one small picture).
    enum class Type { Simple, Sliced };
    Type type = Type::Simple;
    // Keeps the picture's aspect ratio, centred in the element (Simple).
    bool preserveAspect = false;

    void Paint(const Painter& painter) override;

private:
    void PaintSliced(const Painter& painter);
};

} // namespace pagelift
