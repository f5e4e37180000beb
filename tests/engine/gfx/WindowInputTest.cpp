#include "engine/core/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace pagelift {
namespace {

// Events as the system delivers them go through the window into the input
// of the next frame: keys by name, text as typed, the mouse as pointer 0
// and fingers from 1 in pixels, touches never twice.
TEST(WindowInput, SystemEventsBecomeTheNextFramesInput)
{
    auto window = Window::Open({"input", 200, 100, true});
    ASSERT_TRUE(window);
    Input input;

    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", "ắ b");
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 10;
    event.button.y = 20;
    SDL_PushEvent(&event);
    event.button.which = SDL_TOUCH_MOUSEID;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_FINGERDOWN;
    event.tfinger.fingerId = 0;
    event.tfinger.x = 0.5f;
    event.tfinger.y = 0.25f;
    SDL_PushEvent(&event);

    ASSERT_TRUE(window->PollEvents(input));
    EXPECT_TRUE(input.PointerEvents().empty()) << "nothing before the frame starts";
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::F11));
    EXPECT_EQ(input.Text(), "ắ b");
    ASSERT_EQ(input.PointerEvents().size(), 2u);
    EXPECT_EQ(input.PointerEvents()[0].pointer, 0);
    EXPECT_EQ(input.PointerEvents()[0].position, glm::vec2(10, 20));
    EXPECT_EQ(input.PointerEvents()[1].pointer, 1);
    EXPECT_EQ(input.PointerEvents()[1].position, glm::vec2(100, 25));

    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::F11));
    EXPECT_TRUE(input.GetKey(Key::F11)) << "still held";

    event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    EXPECT_FALSE(window->PollEvents(input));
}

// What a phone's system says of the app's life reaches the app as lifecycle
// changes, in order; the end of the app also ends the frame loop.
TEST(WindowInput, TheSystemsWordOnTheAppsLifeIsRaisedInOrder)
{
    auto window = Window::Open({"lifecycle", 200, 100, true});
    ASSERT_TRUE(window);
    std::vector<AppLifecycle> seen;
    int subscriber = 0;
    Application::Lifecycle().Add(&subscriber, [&](AppLifecycle change) { seen.push_back(change); });
    Input input;
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_LOWMEMORY,
                        SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND, SDL_RENDER_DEVICE_RESET}) {
        SDL_Event event {};
        event.type = type;
        SDL_PushEvent(&event);
    }
    EXPECT_TRUE(window->PollEvents(input));
    EXPECT_EQ(seen, (std::vector<AppLifecycle> {AppLifecycle::WillEnterBackground, AppLifecycle::DidEnterBackground,
                                                AppLifecycle::LowMemory, AppLifecycle::WillEnterForeground,
                                                AppLifecycle::DidEnterForeground, AppLifecycle::GraphicsReset}));
    SDL_Event end {};
    end.type = SDL_APP_TERMINATING;
    SDL_PushEvent(&end);
    EXPECT_FALSE(window->PollEvents(input));
    EXPECT_EQ(seen.back(), AppLifecycle::Terminating);
    Application::Lifecycle().Remove(&subscriber);
}

} // namespace
} // namespace pagelift
