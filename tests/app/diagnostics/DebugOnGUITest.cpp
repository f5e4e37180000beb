/*
 * Opens the in-game log console with F11 and checks what it collects, how it formats and drops
 * entries, and how its font and colour controls act. Lines come in through the app's own logging
 * and are read back from the console's column, while the controls are worked by clicks on the
 * items drawn. Each case starts with a closed console, so F11 comes before anything that needs it
 * open.
 */
#include "tests/app/diagnostics/DiagnosticsFixture.h"
#include "src/diagnostics/DebugOnGUI.h"
#include "src/shell/DebugUtils.h"

#include <regex>
#include <thread>

namespace pagelift::test {
namespace {

// Gives each case one console on an object of its own. The frame in the constructor runs before
// any key press, so the console is already going when F11 arrives.
class DebugOnGUITest : public DiagnosticsTest {
protected:
    DebugOnGUITest()
    {
        console = GameObject::Create("Diagnostics")->AddComponent<DebugOnGUI>();
        driver.Frames(1);
    }

    void Say(const std::string& message) { DebugUtils::PrintLog("Test", "Say", message); }

    DebugOnGUI* console = nullptr;
};

// The rule that closes each entry, needed both in the pattern and in the plain text searches.
const std::string Dashes(57, '-');

TEST_F(DebugOnGUITest, CollectsOnlyWhileOpenNewestFirstAndEverySwitchEmptiesIt)
{
    Say("while closed");
    driver.PressKey(Key::F11);
    ASSERT_TRUE(console->isOpenLog);
    Say("first");
    Say("second");
    // The clock is not fixed, so the time is matched by its shape only. regex_match has to cover
    // the whole text, which rules out any further entry or trailing text.
    const std::regex shown("\n \\[\\d\\d:\\d\\d:\\d\\d\\] : \\[Test\\] Say: second\n\n" + Dashes
        + "\n \\[\\d\\d:\\d\\d:\\d\\d\\] : \\[Test\\] Say: first\n\n" + Dashes);
    EXPECT_TRUE(std::regex_match(console->Column().ShownText(), shown)) << console->Column().ShownText();

    std::thread worker([] { Log::Info("Worker", "from a worker"); });
    // Joining first makes sure the line has been logged, so the count of 2 shows that it is held
    // back until the next frame and not merely late.
    worker.join();
    EXPECT_EQ(console->Column().Count(), 2u) << "a worker's line waits for the main thread";
    driver.Frames(1);
    ASSERT_EQ(console->Column().Count(), 3u);
    EXPECT_TRUE(console->Column().ShownText().starts_with("\n [")) << "newest first";
    EXPECT_NE(console->Column().ShownText().find("[Worker] from a worker\n\n" + Dashes), std::string::npos);

    driver.PressKey(Key::F11);
    EXPECT_FALSE(console->isOpenLog);
    Say("closed again");
    EXPECT_EQ(console->Column().Count(), 0u) << "nothing is collected while closed";
    driver.PressKey(Key::F11);
    EXPECT_EQ(console->Column().Count(), 0u) << "closing and opening empties the console";
    EXPECT_EQ(console->Column().ShownText(), "");
}

TEST_F(DebugOnGUITest, KeepsTheNewestEntriesAndSaysHowManyOlderOnesWent)
{
    driver.PressKey(Key::F11);
    const int lines = int(LogColumn::MaxEntries) + 7;
    for (int i = 0; i < lines; ++i)
        Say("line " + std::to_string(i));
    driver.Frames(1);
    EXPECT_EQ(console->Column().Count(), LogColumn::MaxEntries);
    const std::string text = console->Column().ShownText();
    EXPECT_TRUE(text.ends_with(Dashes + "\n7 older entries were dropped")) << text.substr(text.size() - 200);
    EXPECT_EQ(text.find("Say: line 6\n"), std::string::npos);
    EXPECT_NE(text.find("Say: line 7\n"), std::string::npos);
    EXPECT_LT(text.find("line " + std::to_string(lines - 1)), text.find("line 7\n"));
}

TEST_F(DebugOnGUITest, FontSizeBoxTakesWholeNumbersAndTurnsAnythingElseIntoTenInTheSamePass)
{
    driver.PressKey(Key::F11);
    // "2x" is no whole number and falls back, a minus sign and outer spaces are accepted, and of
    // twelve digits the first nine count.
    const std::pair<const char*, int> cases[] = { { "24", 24 }, { "2x", DebugOnGUI::FallbackFontSize }, { "-3", -3 },
        { " 7 ", 7 }, { "123456789012", 123456789 } };
    for (const auto& [typed, size] : cases) {
        ASSERT_TRUE(TypeInto(console->Items(), "FontSize", typed));
        EXPECT_EQ(console->FontSize(), size) << typed;
        // Enter ends the edit. A box that kept the focus would not have its text selected by the
        // next click, and the next case would not replace this one.
        driver.PressKey(Key::Enter);
    }
    // The size is still 123456789 from the last case, and the console has to get through its
    // frames with it.
    Say("still drawn");
    driver.Frames(2);
    EXPECT_EQ(console->Column().Count(), 1u);
}

TEST_F(DebugOnGUITest, PresetsSetTheColourUnlessTheAdvancedSettingIsOn)
{
    // Four different values, so that swapped channels would show.
    console->rValue = 0.2f;
    console->gValue = 0.4f;
    console->bValue = 0.6f;
    console->aValue = 0.8f;
    driver.PressKey(Key::F11);
    EXPECT_EQ(console->TextColour(), glm::vec4(1.0f)) << "white first, whatever the sliders hold";
    ASSERT_TRUE(ClickItem(console->Items(), "Red"));
    EXPECT_EQ(console->TextColour(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));

    ASSERT_TRUE(ClickItem(console->Items(), "Advanced setting"));
    EXPECT_TRUE(console->isOpenAdvancedSetting);
    EXPECT_EQ(console->TextColour(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    // The console's window grows to its new rows a frame later.
    driver.Frames(2);
    EXPECT_TRUE(console->Items().Find("R")) << "the sliders show";
    EXPECT_FALSE(console->Items().Find("Red")) << "instead of the presets";
    ASSERT_TRUE(ClickItem(console->Items(), "Upper right"));
    EXPECT_EQ(console->selectedAlignment, 2);

    ASSERT_TRUE(ClickItem(console->Items(), "Advanced setting"));
    driver.Frames(1);
    // The preset chosen earlier was remembered while the sliders were in charge.
    EXPECT_EQ(console->TextColour(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(ClickItem(console->Items(), "Word wrap"));
    EXPECT_FALSE(console->wordWrap);
}

} // namespace
} // namespace pagelift::test
