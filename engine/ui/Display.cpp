/*
 * Two engine hooks drive the screen: one in the input phase presents the previous frame and
 * gathers window events, the other in the render phase draws cameras, then canvases, then the
 * ImGui overlay. What Render draws stays unpresented until the next Poll, and framePending_
 * carries that fact between the two. Render also counts frames and serves a scheduled screenshot
 * once its frame number comes up. The display built last registers itself as the current one, for
 * code that holds no reference to it.
 */
#include "engine/ui/Display.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Renderer.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImGuiOverlay.h"

#include <algorithm>

namespace pagelift {

namespace {

Display*& CurrentDisplay()
{
    static Display* current = nullptr;
    return current;
}

} // namespace

Display::Display(Engine& engine, Renderer& renderer, Window* window, int width, int height)
    : engine_(engine), renderer_(renderer), window_(window), width_(width), height_(height),
      overlay_(std::make_unique<ImGuiOverlay>())
{
    pollHook_ = engine_.AddHook(FramePhase::PollInput, [this] { Poll(); });
    renderHook_ = engine_.AddHook(FramePhase::Render, [this] { Render(); });
    CurrentDisplay() = this;
}

Display::~Display()
{
    engine_.RemoveHook(pollHook_);
    engine_.RemoveHook(renderHook_);
    // A newer display may have taken the slot since, so only the one still registered clears it.
    if (CurrentDisplay() == this)
        CurrentDisplay() = nullptr;
}

Display* Display::Current()
{
    return CurrentDisplay();
}

int Display::Width() const
{
    return window_ ? window_->Width() : width_;
}

int Display::Height() const
{
    return window_ ? window_->Height() : height_;
}

void Display::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

void Display::Poll()
{
    Input& input = Input::Instance();
    if (window_) {
        // The last frame is shown only now, so that routines at its end
        // could still read it back.
        if (framePending_)
            window_->Present();
        if (!window_->PollEvents(input))
            engine_.Quit();
    }
    framePending_ = false;
    input.BeginFrame();
}

void Display::Render()
{
    const int width = Width(), height = Height();
    renderer_.BeginFrame(width, height);

    std::vector<Camera*> cameras;
    for (Component* component : engine_.LiveComponents()) {
        if (auto* camera = dynamic_cast<Camera*>(component))
            cameras.push_back(camera);
    }
    // Cameras with a target texture go first, so that a camera drawing to the screen can show what
    // they rendered in this same frame. The stable sort keeps cameras of equal depth in the order
    // the engine lists them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr))
            return a->targetTexture != nullptr;
        return a->depth < b->depth;
    });
    for (Camera* camera : cameras)
        renderer_.DrawCamera(camera->BuildPass(width, height));

    DrawList list;
    std::vector<Canvas*> canvases = Canvas::LiveCanvases();
    // LiveCanvases gives the top-most first, so it is walked backwards to paint the lowest first.
    // Fit precedes UpdateLayout because the layout works within the size it sets.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        (*it)->Fit(width, height);
        (*it)->UpdateLayout();
        (*it)->Draw(list);
    }
    renderer_.DrawOverlay(list, nullptr);

    DrawList overlay;
    overlay_->Frame(Input::Instance(), {float(width), float(height)}, float(engine_.DeltaTime()),
        [this] { engine_.InvokeOnGUI(); }, overlay);
    renderer_.DrawOverlay(overlay, nullptr);
    renderer_.EndFrame();
    framePending_ = true;
    ++framesDrawn_;
    if (screenshot_ && framesDrawn_ >= screenshot_->frame) {
        // Copied and cleared first, so the request is served once whether or not the save
        // succeeds.
        const Screenshot due = *screenshot_;
        screenshot_.reset();
        if (SaveScreenshot(due.path))
            Log::Info("Display", "screenshot saved to " + due.path.string());
        if (due.quitAfter)
            engine_.Quit();
    }
}

void Display::ScheduleScreenshot(std::filesystem::path path, int frames, bool quitAfter)
{
    // With 10 frames drawn and frames = 3 the target is 13. Zero or a negative count is raised to
    // 1, the next frame to be finished.
    screenshot_ = Screenshot {std::move(path), framesDrawn_ + std::max(frames, 1), quitAfter};
}

Bitmap Display::Capture()
{
    return renderer_.ReadScreen();
}

bool Display::SaveScreenshot(const std::filesystem::path& path)
{
    const Bitmap frame = Capture();
    if (frame.Empty()) {
        Log::Error("Display", "no frame to save");
        return false;
    }
    return ImageCodec::SavePng(frame, path);
}

} // namespace pagelift
