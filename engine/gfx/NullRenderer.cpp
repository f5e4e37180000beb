/*
 * Stands in for a drawing backend by counting the work handed to it and remembering clear colours.
 * BeginFrame zeroes the counts except the total of finished frames, and the draw calls then add to
 * them. A camera pass that clears a target fills its stored pixels at once, while one without a
 * target sets the colour ReadScreen later returns across the whole screen size.
 */
#include "engine/gfx/NullRenderer.h"

#include "engine/gfx/CameraPass.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/RenderTarget.h"

namespace pagelift {

namespace {

Rgba8 ToRgba8(const glm::vec4& colour)
{
    // Clamping keeps the result within a byte, and adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto channel = [](float v) { return std::uint8_t(glm::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

} // namespace

void NullRenderer::BeginFrame(int width, int height)
{
    SetScreenSize(width, height);
    const int frames = frame_.frames;
    frame_ = {};
    frame_.frames = frames;
}

void NullRenderer::DrawCamera(const CameraPass& pass)
{
    ++frame_.cameraPasses;
    frame_.meshDraws += int(pass.draws.size());
    // Without a clear colour, the target's pixels or the remembered screen colour stay as they
    // were.
    if (!pass.clearColour)
        return;
    if (pass.target)
        pass.target->StoreReadBack(Bitmap(pass.target->Width(), pass.target->Height(), ToRgba8(*pass.clearColour)));
    else
        screenClear_ = *pass.clearColour;
}

void NullRenderer::DrawOverlay(const DrawList& list, RenderTarget*)
{
    ++frame_.drawLists;
    frame_.drawCommands += int(list.Commands().size());
    frame_.triangles += int(list.Indices().size() / 3);
}

void NullRenderer::EndFrame()
{
    ++frame_.frames;
}

Bitmap NullRenderer::ReadScreen()
{
    return Bitmap(ScreenWidth(), ScreenHeight(), ToRgba8(screenClear_));
}

Bitmap NullRenderer::ReadTarget(RenderTarget& target)
{
    return target.Pixels();
}

} // namespace pagelift
