/*
 * Draws the showcase screen with the GLES renderer in a real window and checks the pixels that
 * come back. The fixture opens the window, builds the screen with an overlay window on top and
 * runs a few frames, so each test begins with a drawn picture. One test compares it with a stored
 * image within a tolerance; the others change a control, run one more frame and check that
 * captures follow. Time comes from a manual clock.
 */
#include "tests/engine/ui/Showcase.h"

#include "tests/support/TempDir.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/ui/Display.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiDriver.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>

namespace pagelift {
namespace {

const std::filesystem::path Golden = std::filesystem::path(PAGELIFT_UI_GOLDEN_DIR) / "showcase.png";

// An operator's window in the immediate-mode overlay, over the interface.
class OverlayWindow : public Component {
protected:
    void OnGUI() override
    {
        // Position and size apply to the next Begin, so they must come first; setting them each
        // frame keeps the window fixed for the image comparison.
        ImGui::SetNextWindowPos(ImVec2(700, 20));
        ImGui::SetNextWindowSize(ImVec2(240, 90));
        ImGui::Begin("Nhật ký");
        ImGui::TextUnformatted("Đã kết nối máy chủ");
        ImGui::End();
    }
};

// Reads the screen at the end of the frame in which it is started, as a
// capture does.
class FrameGrabber : public Component {
public:
    std::optional<Bitmap> grabbed;
    long frame = -1;

    void Grab() { StartRoutine(C_Grab()); }

private:
    Routine C_Grab()
    {
        // Waits until the frame is drawn; a capture before this point would miss the current
        // frame's changes.
        co_await EndOfFrame {};
        grabbed = Display::Current()->Capture();
        frame = Engine::Current().FrameCount();
    }
};

struct Difference {
    double mean = 0.0;
    double farOff = 0.0; // share of pixels with a channel off by more than 48
};

// Compares red, green and blue and ignores alpha. Both bitmaps must have the same size, and not be
// empty, since the loop and the divisions go by the first one's. With two pixels, one equal and
// one off by 60, 0 and 30, the mean is 90 / 6 = 15 and farOff is 1 / 2 = 0.5.
Difference Compare(const Bitmap& a, const Bitmap& b)
{
    Difference d;
    const std::size_t pixels = a.ByteSize() / 4;
    std::size_t far = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a.Data()[i * 4 + c]) - int(b.Data()[i * 4 + c]));
            total += delta;
            worst = std::max(worst, delta);
        }
        far += worst > 48 ? 1 : 0;
    }
    d.mean = total / double(pixels * 3);
    d.farOff = double(far) / double(pixels);
    return d;
}

class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Input::Reset();
        window = Window::Open({"showcase", 960, 540, true});
        // A failed assertion here skips the test body, but TearDown still runs, with the later
        // pointers still null.
        ASSERT_TRUE(window);
        renderer = GlesRenderer::Create();
        ASSERT_TRUE(renderer);
        engine = std::make_unique<Engine>(clock);
        display = std::make_unique<Display>(*engine, *renderer, window.get());
        test::BuildShowcase();
        GameObject::Create("Overlay")->AddComponent<OverlayWindow>();
        UiDriver(*engine, &clock).Frames(3);
    }

    void TearDown() override
    {
        // Reverse order of creation: the display was given the engine, the renderer and the
        // window, so it goes first.
        display.reset();
        engine.reset();
        renderer.reset();
        window.reset();
    }

    ManualClock clock;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlesRenderer> renderer;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Display> display;
};

TEST_F(ShowcaseTest, DrawsLikeTheGoldenImage)
{
    const Bitmap frame = display->Capture();
    ASSERT_EQ(frame.Width(), 960);
    ASSERT_EQ(frame.Height(), 540);
    // Being set is enough: even an empty value or 0 rewrites the golden image and skips the
    // comparison.
    if (std::getenv("PAGELIFT_UPDATE_GOLDEN")) {
        ASSERT_TRUE(ImageCodec::SavePng(frame, Golden));
        GTEST_SKIP() << "golden image written to " << Golden;
    }
    std::optional<Bitmap> golden = ImageCodec::LoadFile(Golden);
    ASSERT_TRUE(golden) << "run with PAGELIFT_UPDATE_GOLDEN=1 to make " << Golden;
    ASSERT_EQ(golden->Width(), frame.Width());
    ASSERT_EQ(golden->Height(), frame.Height());
    const Difference d = Compare(frame, *golden);
    // Keeps the frame only when a limit is broken. Of 960 x 540 = 518400 pixels, 0.005 allows 2592
    // to be far off.
    if (d.mean > 1.0 || d.farOff > 0.005)
        ImageCodec::SavePng(frame, "showcase.actual.png");
    EXPECT_LE(d.mean, 1.0) << "see showcase.actual.png in the build folder";
    EXPECT_LE(d.farOff, 0.005);
}

TEST_F(ShowcaseTest, PressingAControlChangesTheNextFrame)
{
    const Bitmap before = display->Capture();
    UiDriver driver(*engine, &clock);
    ASSERT_TRUE(driver.Click("Music"));
    driver.Frames(1);
    const Bitmap after = display->Capture();
    EXPECT_GT(Compare(before, after).farOff, 0.0) << "the toggle's check disappeared";

    test::TempDir dir;
    ASSERT_TRUE(display->SaveScreenshot(dir.Path() / "frame.png"));
    std::optional<Bitmap> saved = ImageCodec::LoadFile(dir.Path() / "frame.png");
    ASSERT_TRUE(saved);
    // No frame runs between the capture and the screenshot, and PNG is lossless, so the bytes must
    // match exactly, alpha included.
    EXPECT_EQ(saved->Bytes(), after.Bytes());
}

TEST_F(ShowcaseTest, EndOfFrameRoutineReadsTheFrameJustDrawn)
{
    auto* grabber = GameObject::Create("Grabber")->AddComponent<FrameGrabber>();
    // Set before the frame runs, so a grab that returned the previous frame would still show the
    // slider at 0.6.
    GameObject::Find("Volume")->GetComponent<Slider>()->SetValueWithoutNotify(0.1f);
    grabber->Grab();
    UiDriver(*engine, &clock).Frames(1);
    ASSERT_TRUE(grabber->grabbed);
    EXPECT_EQ(grabber->frame, engine->FrameCount());
    const Bitmap shown = display->Capture();
    EXPECT_EQ(grabber->grabbed->Bytes(), shown.Bytes()) << "the same frame, already with the new value";
    EXPECT_GT(Compare(shown, *ImageCodec::LoadFile(Golden)).farOff, 0.0);
}

} // namespace
} // namespace pagelift
