/*
 * Checks that ImGui windows drawn from a component's OnGUI go through the engine's renderer and
 * take the pointer before the interface beneath them. A console component draws a window at a
 * fixed place over an ordinary button, and both count their clicks. A second case covers the
 * scheduled screenshot, which writes its file and asks the engine to quit after a set number of
 * frames.
 */
#include "tests/engine/ui/UiFixture.h"

#include "tests/support/TempDir.h"
#include "engine/ui/Button.h"

#include <imgui.h>

namespace pagelift {
namespace {

using test::UiTest;

// A console-like component drawing an immediate-mode window each frame.
class Console : public Component {
public:
    int clicks = 0;
    bool drawn = false;
    float value = 0.25f;

protected:
    void OnGUI() override
    {
        drawn = true;
        // Position and size are forced on each draw so that the test can work out where the button
        // is.
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Log");
        ImGui::TextUnformatted("Tiếng Việt");
        if (ImGui::Button("Clear", ImVec2(120, 40)))
            ++clicks;
        // End must be called for each Begin, whatever Begin returned.
        ImGui::End();
    }
};

TEST_F(UiTest, OnGuiDrawsThroughOurRendererAndTakesThePointer)
{
    // An interface button under the overlay's window gets no press meant for the window.
    int below = 0;
    Button* under = UiFactory::CreateButton("Under", Root(), "Under", {400, 300});
    // PlaceAt counts y from the bottom and ImGui from the top, hence 1080 - 250. On screen the
    // button spans 50 to 450 by 100 to 400, which covers the window's 300 by 200 at (100, 100)
    // completely.
    PlaceAt(&under->GetGameObject(), {250, 1080 - 250}, {400, 300});
    under->onClick.Add(this, [&below] { ++below; });
    auto* console = GameObject::Create("Console")->AddComponent<Console>();
    driver.Frames(1);
    EXPECT_TRUE(console->drawn);
    EXPECT_GE(renderer.FrameStats().drawLists, 2) << "the interface, then the overlay";
    EXPECT_GT(renderer.FrameStats().triangles, 10);

    // The button sits below the title bar and the text line.
    const glm::vec2 button {100 + 8 + 60, 100 + 19 + 4 + 17 + 4 + 20};
    // A drag that ends where it starts is a press and release in place. The ImGui button is no
    // game object, so it cannot be clicked by name.
    driver.DragScreen(button, button, 1);
    EXPECT_EQ(console->clicks, 1);
    EXPECT_EQ(below, 0);

    console->SetEnabled(false);
    // Cleared by hand, because nothing else sets the flag back; it stays false only if OnGUI is no
    // longer called.
    console->drawn = false;
    driver.Frames(2);
    EXPECT_FALSE(console->drawn);
    EXPECT_TRUE(driver.Click("Under")) << "with the window gone the button takes the press";
    EXPECT_EQ(below, 1);
}

TEST_F(UiTest, ScheduledScreenshotIsSavedAfterItsFramesAndCanQuit)
{
    test::TempDir dir;
    // After two of the three frames there must be neither file nor quit request; the third brings
    // both.
    display.ScheduleScreenshot(dir.Path() / "shot.png", 3, true);
    driver.Frames(2);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "shot.png"));
    EXPECT_FALSE(engine.QuitRequested());
    driver.Frames(1);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "shot.png"));
    EXPECT_TRUE(engine.QuitRequested());
}

} // namespace
} // namespace pagelift
