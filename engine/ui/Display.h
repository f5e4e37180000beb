#pragma once

#include "engine/gfx/Bitmap.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace pagelift {

class Engine;
class ImGuiOverlay;
class Renderer;
class Window;

// Plugs the screen into the engine's frame: polls the window and delivers
// its input, then draws the cameras (render targets first, then by depth),
// the canvases (by sort order) and the immediate-mode overlay with the
// components' OnGUI. Without a window the screen has a fixed size, which is
// how tests run with the null or an offscreen renderer.
class Display {
public:
    Display(Engine& engine, Renderer& renderer, Window* window, int width = 1920, int height = 1080);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The display plugged in now, if any.
    static Display* Current();

    int Width() const;
    int Height() const;
    void SetSize(int width, int height);

    // The screen as drawn in the last frame: valid from the frame's
    // end-of-frame routines until the next frame starts.
    Bitmap Capture();
    bool SaveScreenshot(const std::filesystem::path& path);
    // Saves the frame once this display has drawn `frames` frames (counting
    // from now), then quits the engine if asked: the app's screenshot option.
    void ScheduleScreenshot(std::filesystem::path path, int frames, bool quitAfter);
    int FramesDrawn() const { return framesDrawn_; }

    Renderer& GetRenderer() const { return renderer_; }
    ImGuiOverlay& Overlay() const { return *overlay_; }

private:
    void Poll();
    void Render();

    Engine& engine_;
    Renderer& renderer_;
    Window* window_;
    int width_;
    int height_;
    std::unique_ptr<ImGuiOverlay> overlay_;
    int pollHook_ = 0;
    int renderHook_ = 0;
    bool framePending_ = false;
    int framesDrawn_ = 0;
    struct Screenshot {
        std::filesystem::path path;
        int frame = 0;
        bool quitAfter = false;
    };
    std::optional<Screenshot> screenshot_;
};

} // namespace pagelift
