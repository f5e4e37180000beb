/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's events into the app's own
 * input and lifecycle events. Open makes the subsystem, window and context in that order, and
 * State owns them and undoes them in reverse. PollEvents drains SDL's queue: lifecycle changes go
 * to Application, a quit request ends up in the return value, and the rest passes through
 * Translate into Input. What it pushes there becomes visible at the next Input::BeginFrame, so
 * poll before starting the frame.
 */
#include "engine/platform/Window.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace pagelift {

namespace {

constexpr const char* Tag = "Window";

// Android's back button arrives as SDLK_AC_BACK and so acts as Escape.
Key KeyFromSdl(SDL_Keycode code)
{
    switch (code) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    default: break;
    }
    // F1 to F12 are consecutive in both enums, so an offset is enough: SDLK_F3 is SDLK_F1 + 2 and
    // gives Key::F3.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return Key(int(Key::F1) + (code - SDLK_F1));
    return Key::Unknown;
}

} // namespace

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool headless = false;

    // The order matters: the context goes before its window, and both before the video subsystem
    // they depend on. The null checks let a half-built State clean up after a failed Open.
    ~State()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // SDL gives finger positions as fractions of the window, so they are scaled to pixels: x = 0.5
    // on a surface 1280 wide gives 640.
    glm::vec2 FingerPosition(float x, float y) const
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {x * float(w), y * float(h)};
    }

    void Translate(const SDL_Event& event, Input& input) const;
};

void Window::State::Translate(const SDL_Event& event, Input& input) const
{
    using Type = PointerEvent::Type;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as finger events; their mouse copies are dropped.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return;
        input.PushPointer({event.type == SDL_MOUSEBUTTONDOWN ? Type::Down : Type::Up, 0,
            {float(event.button.x), float(event.button.y)}});
        return;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return;
        input.PushPointer({Type::Move, 0, {float(event.motion.x), float(event.motion.y)}});
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        const Type type = event.type == SDL_FINGERDOWN ? Type::Down : event.type == SDL_FINGERUP ? Type::Up : Type::Move;
        // The added 1 keeps fingers off pointer 0, which is the mouse: finger id 0 becomes pointer
        // 1, and id 1003 becomes pointer 4.
        input.PushPointer({type, int(event.tfinger.fingerId % 1000) + 1, FingerPosition(event.tfinger.x, event.tfinger.y)});
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Key key = KeyFromSdl(event.key.keysym.sym);
        // Letters and digits map to Unknown and are dropped here; what they type arrives through
        // SDL_TEXTINPUT.
        if (key != Key::Unknown)
            input.PushKey(key, event.type == SDL_KEYDOWN);
        return;
    }
    case SDL_TEXTINPUT:
        input.PushText(event.text.text);
        return;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
            input.PushScroll({float(event.wheel.x), float(event.wheel.y)});
        return;
    default:
        return;
    }
}

Window::Window(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

// Defined here because unique_ptr needs the complete State to delete it.
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options)
{
    // The driver is chosen while the video subsystem starts, so the hint has to come first.
    if (options.headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(Tag, std::string("video start failed: ") + SDL_GetError());
        return nullptr;
    }
    // Made only once the subsystem has started, because its destructor quits it. From here on,
    // each early return releases whatever was already created.
    auto state = std::make_unique<State>();
    state->headless = options.headless;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | (options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    state->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        options.width, options.height, flags);
    if (!state->window) {
        Log::Error(Tag, std::string("window creation failed: ") + SDL_GetError());
        return nullptr;
    }
    state->context = SDL_GL_CreateContext(state->window);
    if (!state->context) {
        Log::Error(Tag, std::string("GL ES 3.0 context creation failed: ") + SDL_GetError());
        return nullptr;
    }
    // Applies to the current context, which SDL_GL_CreateContext has just made current. With a
    // display, 1 ties Present to the screen's refresh; headless frames need not wait for one.
    SDL_GL_SetSwapInterval(options.headless ? 0 : 1);
    // SDL may start with text input already on. Stopping it lets PollEvents turn it on when a text
    // field asks for it.
    SDL_StopTextInput();
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<Window>(new Window(std::move(state)));
}

int Window::Width() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return w;
}

int Window::Height() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return h;
}

bool Window::Headless() const
{
    return state_->headless;
}

namespace {

// Empty for any event that is not a lifecycle change, which tells PollEvents to treat it as a quit
// request or as input.
std::optional<AppLifecycle> LifecycleOf(Uint32 type)
{
    switch (type) {
    case SDL_APP_WILLENTERBACKGROUND: return AppLifecycle::WillEnterBackground;
    case SDL_APP_DIDENTERBACKGROUND: return AppLifecycle::DidEnterBackground;
    case SDL_APP_WILLENTERFOREGROUND: return AppLifecycle::WillEnterForeground;
    case SDL_APP_DIDENTERFOREGROUND: return AppLifecycle::DidEnterForeground;
    case SDL_APP_LOWMEMORY: return AppLifecycle::LowMemory;
    case SDL_APP_TERMINATING: return AppLifecycle::Terminating;
    // SDL sends this on Android when it had to make the GL context again.
    case SDL_RENDER_DEVICE_RESET: return AppLifecycle::GraphicsReset;
    default: return std::nullopt;
    }
}

} // namespace

bool Window::PollEvents(Input& input)
{
    // Compares the wish with SDL's actual state, so start and stop are called only on a change and
    // not on each poll.
    if (input.WantsText() != bool(SDL_IsTextInputActive())) {
        if (input.WantsText())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (const auto change = LifecycleOf(event.type)) {
            Application::Lifecycle()(*change);
            // Once false, open stays false, but the loop still drains the queue so that later
            // events are delivered too.
            open = open && change != AppLifecycle::Terminating;
        } else if (event.type == SDL_QUIT) {
            open = false;
        } else {
            state_->Translate(event, input);
        }
    }
    return open;
}

void Window::Present()
{
    SDL_GL_SwapWindow(state_->window);
}

} // namespace pagelift
