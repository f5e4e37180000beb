#pragma once

#include "engine/gfx/Renderer.h"

#include <glm/glm.hpp>

namespace pagelift {

// A renderer that draws nothing, for tests and devices without a GPU. It
// counts what it was given, and read-backs return the clear colour, so code
// that captures a frame runs unchanged.
class NullRenderer : public Renderer {
public:
    struct Stats {
        int frames = 0;
        int cameraPasses = 0;
        int drawLists = 0;
        int meshDraws = 0;
        int drawCommands = 0;
        int triangles = 0;
    };

    std::string_view Name() const override { return "null"; }
    void BeginFrame(int width, int height) override;
    void DrawCamera(const CameraPass& pass) override;
    void DrawOverlay(const DrawList& list, RenderTarget* target) override;
    void EndFrame() override;
    Bitmap ReadScreen() override;
    Bitmap ReadTarget(RenderTarget& target) override;

    // Counts of the frame in progress or, after EndFrame, the last one.
    const Stats& FrameStats() const { return frame_; }

private:
    Stats frame_;
    glm::vec4 screenClear_ { 0.0f, 0.0f, 0.0f, 1.0f };
};

} // namespace pagelift
