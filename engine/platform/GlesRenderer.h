#pragma once

#include "engine/gfx/Renderer.h"

#include <memory>

namespace pagelift {

// The OpenGL ES 3.0 backend. Make it after the window, on the thread whose
// context is current, and drop it before the window. Textures and meshes
// that outlive it let go of their GL objects without calling GL.
class GlesRenderer : public Renderer {
public:
    // None (and a log line) when the shaders cannot be built.
    static std::unique_ptr<GlesRenderer> Create();
    ~GlesRenderer() override;

    std::string_view Name() const override { return "gles3"; }
    void BeginFrame(int width, int height) override;
    void DrawCamera(const CameraPass& pass) override;
    void DrawOverlay(const DrawList& list, RenderTarget* target) override;
    void EndFrame() override;
    Bitmap ReadScreen() override;
    Bitmap ReadTarget(RenderTarget& target) override;
    void ContextLost() override;

private:
    struct State;
    explicit GlesRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace pagelift
