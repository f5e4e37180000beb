#pragma once

#include <memory>
#include <string>

namespace pagelift {

class Input;

struct WindowOptions {
    std::string title = "pagelift";
    int width = 1280;
    int height = 720;
    // No display: the same GL ES context renders into an offscreen surface.
    bool headless = false;
};

// The app's window with its OpenGL ES 3.0 context, current on the thread
// that opened it. Headless, it is an offscreen surface of the same size, so
// the frame's pixels are the same with or without a display.
class Window {
public:
    // None (and a log line) when no window or context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int Width() const;
    int Height() const;
    bool Headless() const;

    // Moves pending window events into `input`. False once the user asked to
    // close the window.
    bool PollEvents(Input& input);

    // Shows the drawn frame. Read the screen back before this, not after.
    void Present();

private:
    struct State;
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace pagelift
