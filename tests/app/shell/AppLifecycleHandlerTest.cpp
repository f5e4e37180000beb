/*
 * Sends lifecycle events by hand and checks how the handler passes them on. Sound pauses as the
 * app starts to leave and resumes only when it is fully back, and a graphics reset reaches the
 * renderer as ContextLost.
 */
#include "src/shell/AppLifecycleHandler.h"

#include "engine/audio/AudioDevice.h"
#include "engine/gfx/NullRenderer.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

class CountingRenderer : public NullRenderer {
public:
    void ContextLost() override { ++lost; }
    int lost = 0;
};

TEST(AppLifecycleHandler, SoundHoldsInTheBackgroundAndANewContextReloads)
{
    CountingRenderer renderer;
    {
        // The inner scope ends the handler's life while the renderer lives on, so the reset sent
        // afterwards can be seen to leave the count at 1.
        AppLifecycleHandler handler(renderer);
        Application::Lifecycle()(AppLifecycle::WillEnterBackground);
        EXPECT_TRUE(AudioDevice::Current().Paused());
        Application::Lifecycle()(AppLifecycle::DidEnterBackground);
        Application::Lifecycle()(AppLifecycle::WillEnterForeground);
        EXPECT_TRUE(AudioDevice::Current().Paused()) << "still held until the app is back";
        Application::Lifecycle()(AppLifecycle::DidEnterForeground);
        EXPECT_FALSE(AudioDevice::Current().Paused());
        Application::Lifecycle()(AppLifecycle::GraphicsReset);
        EXPECT_EQ(renderer.lost, 1);
    }
    Application::Lifecycle()(AppLifecycle::GraphicsReset);
    EXPECT_EQ(renderer.lost, 1) << "a handler gone answers nothing";
}

} // namespace
} // namespace pagelift
