/*
 * Checks the layout editor that keeps a panel's rectangle in an XML file: where the file comes
 * from, how it is applied, and how F12 and the editing window change it. A panel is built as
 * designed, a frame lets its editor load or write the file, and the checks then compare the panel
 * with the file. Edits travel through the file: OK writes it, and the panel follows when the
 * editor reads it again. Two plain cases at the end cover the comparison and the number parsing
 * behind this.
 */
#include "tests/app/diagnostics/DiagnosticsFixture.h"
#include "tests/support/LogCapture.h"
#include "src/diagnostics/ResizeableRect.h"
#include "src/plugin/XmlExtention.h"
#include "src/shell/AppResources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"

#include <fstream>
#include <functional>

namespace pagelift::test {
namespace {

// Sets up a canvas, an event system and two folders: resources stands for the files shipped with
// the app, and the data folder takes the edited ones. Both use Layout/<panel name>.xml, so the
// name given to Panel picks the file.
class ResizeableRectTest : public DiagnosticsTest {
protected:
    ResizeableRectTest()
    {
        // Comes before any panel exists, since an editor looks for its shipped file when it
        // starts.
        AppResources::SetFolder(resources.Path());
        canvas = &UiFactory::CreateCanvas("Screen")->GetGameObject();
        events = UiFactory::CreateEventSystem();
    }

    // The folder setting is shared by the whole process, so it is cleared before the temporary
    // folder behind it goes away.
    ~ResizeableRectTest() override { AppResources::SetFolder({}); }

    // A button panel laid out as a scene would, then given the editor.
    ResizeableRect* Panel(const std::string& name, glm::vec2 position = { 400.0f, -300.0f })
    {
        Button* button = UiFactory::CreateButton(name, canvas, name, { 600.0f, 400.0f });
        button->onClick.Add(this, [this] { ++clicks; });
        button->GetGameObject().GetComponent<RectTransform>()->Place({ 0.0f, 1.0f }, { 0.0f, 1.0f }, position, { 600.0f, 400.0f });
        // Added last, so that the editor finds the rectangle already placed; on a first run that
        // is what it stores.
        return button->GetGameObject().AddComponent<ResizeableRect>("Layout");
    }

    static RectTransform& RectOf(ResizeableRect* editor) { return *editor->GetGameObject().GetComponent<RectTransform>(); }

    std::filesystem::path Edited(const std::string& name) const { return data.Path() / "Layout" / (name + ".xml"); }
    std::filesystem::path Shipped(const std::string& name) const { return resources.Path() / "Layout" / (name + ".xml"); }

    // The file must exist and be readable, because the result is used without a check.
    static RectSize Stored(const std::filesystem::path& file)
    {
        plugin::XmlExtention::Reset();
        return *plugin::XmlExtention::Read<RectSize>(file);
    }

    // Returns nothing because ASSERT_TRUE needs a void function; a failure leaves this helper but
    // not the calling case.
    static void Store(const RectSize& size, const std::filesystem::path& file)
    {
        ASSERT_TRUE(plugin::XmlExtention::Write(size, file));
    }

    TempDir resources;
    GameObject* canvas = nullptr;
    EventSystem* events = nullptr;
    int clicks = 0;
};

TEST_F(ResizeableRectTest, FirstRunWritesThePanelAsDesignedUnderTheDataFolderAndKeepsIt)
{
    ResizeableRect* editor = Panel("Menu");
    driver.Frames(2);
    ASSERT_TRUE(std::filesystem::exists(Edited("Menu")));
    EXPECT_FALSE(std::filesystem::exists(resources.Path() / "Layout")) << "the shipped files are never written";
    const RectSize stored = Stored(Edited("Menu"));
    EXPECT_EQ(stored.Position, plugin::data::Vector2(400.0f, -300.0f));
    EXPECT_EQ(stored.Size, plugin::data::Vector2(600.0f, 400.0f));
    EXPECT_EQ(stored.AnchorMin, plugin::data::Vector2(0.0f, 1.0f));
    EXPECT_EQ(stored.Scale, plugin::data::Vector3(1.0f, 1.0f, 1.0f));
    // Writing the first file leaves the panel as it was designed.
    EXPECT_EQ(RectOf(editor).anchoredPosition, glm::vec2(400.0f, -300.0f));
    EXPECT_EQ(RectOf(editor).sizeDelta, glm::vec2(600.0f, 400.0f));
}

TEST_F(ResizeableRectTest, ShippedLayoutAppliesUntilAnEditedOneTakesPrecedence)
{
    RectSize shipped;
    shipped.Position = { 10.0f, -20.0f };
    shipped.Size = { 300.0f, 200.0f };
    // Rotation is stored as Euler angles in degrees. The check allows a small error because the
    // panel's angles are computed back from its rotation.
    shipped.Rotation = { 0.0f, 0.0f, 90.0f };
    Store(shipped, Shipped("Menu"));
    ResizeableRect* first = Panel("Menu");
    driver.Frames(1);
    EXPECT_EQ(RectOf(first).anchoredPosition, glm::vec2(10.0f, -20.0f));
    EXPECT_NEAR(RectOf(first).LocalEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_FALSE(std::filesystem::exists(Edited("Menu"))) << "nothing was edited yet";

    RectSize edited = shipped;
    edited.Position = { 50.0f, -60.0f };
    Store(edited, Edited("Menu"));
    // The first panel goes before its namesake is built, so only the second one can read the
    // edited file.
    GameObject::Destroy(&first->GetGameObject());
    ResizeableRect* second = Panel("Menu");
    driver.Frames(1);
    EXPECT_EQ(RectOf(second).anchoredPosition, glm::vec2(50.0f, -60.0f));
    EXPECT_EQ(Stored(Shipped("Menu")).Position, plugin::data::Vector2(10.0f, -20.0f));
}

TEST_F(ResizeableRectTest, DamagedFileGivesTheDefaultsWithTheErrorLineAndNoEventSystemLeavesThePanelAlone)
{
    std::filesystem::create_directories(Edited("Menu").parent_path());
    // Cut off in the middle of a tag's content, so the parser has to reject it.
    std::ofstream(Edited("Menu")) << "<RectSize><Position><x>oops";
    LogCapture log;
    ResizeableRect* damaged = Panel("Menu");
    driver.Frames(1);
    EXPECT_TRUE(log.Contains("Lỗi không đọc được file XML: "));
    // These are the defaults of RectSize, not the designed 400, -300 and 600 by 400: a damaged
    // file still replaces the panel's own layout.
    EXPECT_EQ(RectOf(damaged).anchoredPosition, glm::vec2(0.0f));
    EXPECT_EQ(RectOf(damaged).sizeDelta, glm::vec2(1920.0f, 1080.0f));
    EXPECT_EQ(RectOf(damaged).pivot, glm::vec2(0.0f, 1.0f));

    // An editor that starts without an event system only logs: it writes no file and leaves the
    // rectangle alone. The frame lets the removal finish before the next panel starts.
    GameObject::Destroy(&events->GetGameObject());
    driver.Frames(1);
    ResizeableRect* inert = Panel("Other");
    driver.Frames(1);
    EXPECT_TRUE(log.Contains("NULL EVENT SYSTEM"));
    EXPECT_FALSE(std::filesystem::exists(Edited("Other")));
    EXPECT_EQ(RectOf(inert).anchoredPosition, glm::vec2(400.0f, -300.0f));
}

TEST_F(ResizeableRectTest, EditingWindowWritesTheBoxesAndThePanelMovesWithinTenFrames)
{
    ResizeableRect* editor = Panel("Menu");
    ResizeableRect* other = Panel("Side", { 1200.0f, -300.0f });
    driver.Frames(1);
    driver.PressKey(Key::F12);
    ASSERT_TRUE(editor->Effect);
    ASSERT_TRUE(other->Effect);

    // In this mode a click on the panel opens the editing window instead of reaching the button.
    EXPECT_TRUE(driver.Click("Menu"));
    EXPECT_EQ(clicks, 0) << "the panel's button is off in the realtime setting mode";
    ASSERT_TRUE(editor->flagClick);
    driver.Frames(2);
    EXPECT_FALSE(events->Enabled()) << "the app takes no input while the window is open";
    EXPECT_EQ(editor->SizeX, "600");

    // Only two boxes are typed into. The others still hold the panel's values, which is why the
    // height stays 400 and the y position -300 in the stored file.
    ASSERT_TRUE(TypeInto(editor->Items(), "SizeX", "wide"));
    ASSERT_TRUE(TypeInto(editor->Items(), "PositionX", "250.5"));
    ASSERT_TRUE(ClickItem(editor->Items(), "OK"));
    // Read right after the click on OK: the file is already written, while the panel gets its ten
    // frames below to pick it up.
    const RectSize stored = Stored(Edited("Menu"));
    EXPECT_EQ(stored.Size, plugin::data::Vector2(0.0f, 400.0f)) << "letters become 0";
    EXPECT_EQ(stored.Position, plugin::data::Vector2(250.5f, -300.0f));
    EXPECT_TRUE(editor->flagClick) << "OK leaves the window open";
    driver.Frames(10);
    EXPECT_EQ(RectOf(editor).sizeDelta, glm::vec2(0.0f, 400.0f));
    EXPECT_EQ(RectOf(editor).anchoredPosition, glm::vec2(250.5f, -300.0f));
    // The box that took "wide" now shows the number that was really stored.
    EXPECT_EQ(editor->SizeX, "0");
    // The second editor is in the same mode but has a file of its own, so the edit passes it by.
    EXPECT_EQ(RectOf(other).anchoredPosition, glm::vec2(1200.0f, -300.0f));

    ASSERT_TRUE(ClickItem(editor->Items(), "Cancel"));
    driver.Frames(1);
    EXPECT_FALSE(editor->flagClick);
    EXPECT_TRUE(events->Enabled());
}

TEST_F(ResizeableRectTest, PressingF12TwiceRemovesTheClickHandlerAndGivesThePanelItsButtonBack)
{
    ResizeableRect* editor = Panel("Menu");
    // A panel that takes pointer events of its own keeps them.
    Image* area = UiFactory::CreateImage("TurnArea", canvas, { 300.0f, 300.0f });
    area->GetGameObject().GetComponent<RectTransform>()->Place({ 1.0f, 0.0f }, { 1.0f, 0.0f }, { -200.0f, 200.0f }, { 300.0f, 300.0f });
    // Added before the editor, which therefore finds a trigger that is not its own and has to
    // leave it in place when the mode ends.
    auto* ownTrigger = area->GetGameObject().AddComponent<EventTrigger>();
    int ownClicks = 0;
    ownTrigger->onPointerClick.Add(this, [&](PointerEventData&) { ++ownClicks; });
    ResizeableRect* areaEditor = area->GetGameObject().AddComponent<ResizeableRect>("Layout");
    driver.Frames(1);
    LogCapture log;
    driver.PressKey(Key::F12);
    EXPECT_TRUE(log.Contains("Realtime setting mode ==> True"));
    driver.PressKey(Key::F12);
    EXPECT_TRUE(log.Contains("Realtime setting mode ==> False"));
    // This panel had no trigger before, so the one that came with the mode must be gone, or the
    // button would not get its click back.
    EXPECT_FALSE(editor->GetGameObject().GetComponent<EventTrigger>());
    EXPECT_TRUE(driver.Click("Menu"));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(editor->flagClick);
    EXPECT_TRUE(driver.Click("TurnArea"));
    EXPECT_EQ(ownClicks, 1);
    EXPECT_FALSE(areaEditor->flagClick);
}

TEST_F(ResizeableRectTest, RealtimeModeIsTheAppsSoHiddenAndNewPanelsFollowIt)
{
    ResizeableRect* shown = Panel("Menu");
    ResizeableRect* hidden = Panel("Loading");
    // Inactive while F12 is pressed, so this editor can only learn of the mode once it is shown
    // again.
    hidden->GetGameObject().SetActive(false);
    driver.Frames(1);
    LogCapture log;
    driver.PressKey(Key::F12);
    hidden->GetGameObject().SetActive(true);
    // Created after the switch, so it never sees the key press and has to take the mode as it
    // stands.
    ResizeableRect* created = Panel("Dialog");
    driver.Frames(1);
    EXPECT_TRUE(shown->Effect);
    EXPECT_TRUE(hidden->Effect);
    EXPECT_TRUE(created->Effect);
    driver.PressKey(Key::F12);
    EXPECT_FALSE(shown->Effect);
    EXPECT_FALSE(hidden->Effect);
    EXPECT_FALSE(created->Effect);
    int switches = 0;
    for (const LogCapture::Line& line : log.Lines())
        switches += line.text.find("Realtime setting mode ==> ") != std::string::npos ? 1 : 0;
    // Three editors are present but the key is pressed twice, so the count would be higher if each
    // editor logged the switch itself.
    EXPECT_EQ(switches, 2) << "one line a switch";
}

TEST_F(ResizeableRectTest, HandEditsApplyInTheModeUnlessTheyMoveLessThanOneHundredThousandth)
{
    ResizeableRect* editor = Panel("Menu");
    driver.Frames(1);
    RectSize size = Stored(Edited("Menu"));
    size.Position.x += 0.000009f;
    Store(size, Edited("Menu"));
    driver.Frames(10);
    EXPECT_EQ(RectOf(editor).anchoredPosition.x, 400.0f) << "the file is read only in the realtime setting mode";

    driver.PressKey(Key::F12);
    driver.Frames(10);
    EXPECT_EQ(RectOf(editor).anchoredPosition.x, 400.0f) << "a change under 0.00001 is not applied";

    // The scale doubles in x and y, far beyond the threshold, so the next reading of the file has
    // to apply it.
    size.Scale = { 2.0f, 2.0f, 1.0f };
    Store(size, Edited("Menu"));
    driver.Frames(10);
    EXPECT_EQ(RectOf(editor).LocalScale(), glm::vec3(2.0f, 2.0f, 1.0f));

    // Damage met on a re-read is treated differently from damage at the start: the last good
    // layout stays and no defaults are applied.
    std::ofstream(Edited("Menu")) << "half written";
    driver.Frames(10);
    EXPECT_EQ(RectOf(editor).LocalScale(), glm::vec3(2.0f, 2.0f, 1.0f)) << "a failed re-read keeps the layout";
}

TEST(ResizeableRectCompare, EveryVectorCountsAndOnlyAChangeOfOneHundredThousandthOrMore)
{
    using Pick = std::function<float&(RectSize&)>;
    // One component from each vector of RectSize, with x, y and z all taking a turn. A vector left
    // out of the comparison would fail at its index, which SCOPED_TRACE prints.
    const Pick picks[] = {
        [](RectSize& s) -> float& { return s.AnchorMin.x; }, [](RectSize& s) -> float& { return s.AnchorMax.y; },
        [](RectSize& s) -> float& { return s.Pivot.x; }, [](RectSize& s) -> float& { return s.Position.y; },
        [](RectSize& s) -> float& { return s.Size.x; }, [](RectSize& s) -> float& { return s.Scale.z; },
        [](RectSize& s) -> float& { return s.Rotation.y; },
    };
    for (std::size_t i = 0; i < std::size(picks); ++i) {
        SCOPED_TRACE(i);
        // One step on either side of the threshold of 0.00001: 0.000009 still counts as equal,
        // 0.000011 does not.
        for (const auto& [change, equal] : { std::pair { 0.000009f, true }, std::pair { 0.000011f, false } }) {
            RectSize a, b;
            // Set in both, so that the field's default plays no part and the two differ by exactly
            // this change.
            picks[i](a) = 0.0f;
            picks[i](b) = change;
            EXPECT_EQ(ResizeableRect::CompareRectSize(a, b), equal) << change;
        }
    }
}

TEST(ResizeableRectParse, ReadsNumbersAndGivesZeroForAnythingElse)
{
    // Exponents are read as usual, so "1e2" is 100. "NaN" and "INF" give 0 although common float
    // parsers accept them, which keeps a value that is not finite out of a layout.
    const std::pair<const char*, float> cases[] = {
        { "12.5", 12.5f }, { "-3", -3.0f }, { "1e2", 100.0f }, { "abc", 0.0f }, { "", 0.0f }, { "NaN", 0.0f },
        { "INF", 0.0f },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ResizeableRect::ParseStringToFloat(text), value) << text;
}

} // namespace
} // namespace pagelift::test
