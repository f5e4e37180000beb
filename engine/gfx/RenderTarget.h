#pragma once

#include "engine/gfx/Texture.h"

#include <memory>

namespace pagelift {

// A texture a camera draws into: 8-bit RGBA, no depth. It can be bound as a
// material's texture like any other, and read back through the renderer.
// Its in-memory pixels hold what was last read back.
class RenderTarget : public Texture {
public:
    RenderTarget(int width, int height);

    bool IsRenderTarget() const override { return true; }

    // Changes the size; the drawn content is lost.
    void SetSize(int width, int height) { Resize(width, height); }

    // Records a read-back, so that Pixels() shows the last drawn frame.
    void StoreReadBack(Bitmap pixels);
};

using RenderTargetPtr = std::shared_ptr<RenderTarget>;

} // namespace pagelift
