#include "engine/gfx/RenderTarget.h"

namespace pagelift {

RenderTarget::RenderTarget(int width, int height)
    : Texture(width, height)
{
}

void RenderTarget::StoreReadBack(Bitmap pixels)
{
    // The GPU copy is already current: keep the backend's revision in step so
    // that storing the read-back does not trigger an upload over the drawing.
    const bool current = Backend().revision == Revision();
    SetPixels(std::move(pixels));
    if (current)
        Backend().revision = Revision();
}

} // namespace pagelift
