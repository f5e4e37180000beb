/*
 * Checks how pointer and key input finds its target: which element lies on top, what blocks a
 * click and when a press becomes a drag. Buttons are placed at known centres and count their
 * clicks in the test's own variables. The driver sends the input, or the test pushes raw pointer
 * events where it needs control over single frames. A click takes a press and a release on the
 * same control, with frames run so that the event system can handle them.
 */
#include "tests/engine/ui/UiFixture.h"

#include "tests/support/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"

namespace pagelift {
namespace {

using test::UiTest;

class EventSystemTest : public UiTest {
protected:
    // The listener keeps a reference to the counter, so the variable passed in must outlive the
    // last click on the button.
    Button* MakeButton(const std::string& name, glm::vec2 centre, int& clicks)
    {
        Button* button = UiFactory::CreateButton(name, Root(), name, {200, 80});
        PlaceAt(&button->GetGameObject(), centre, {200, 80});
        button->onClick.Add(this, [&clicks] { ++clicks; });
        return button;
    }
};

TEST_F(EventSystemTest, ClickReachesTheTopMostElementOnly)
{
    int under = 0, over = 0;
    MakeButton("Under", {500, 500}, under);
    // Created later: a newer sibling, drawn and hit above the older one.
    MakeButton("Over", {550, 500}, over);

    // Under spans x 400 to 600 and Over 450 to 650, so Under's centre at 500 belongs to Over. The
    // driver returns false because its target was not hit, yet the click is still delivered to
    // Over.
    EXPECT_FALSE(driver.Click("Under")) << "its centre is covered";
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(driver.Click("Over"));
    EXPECT_EQ(over, 2);

    // Moving the first one last among its siblings brings it on top.
    GameObject::Find("Under")->SetSiblingIndex(Root()->ChildCount() - 1);
    EXPECT_TRUE(driver.Click("Under"));
    EXPECT_EQ(under, 1);
}

TEST_F(EventSystemTest, CanvasesStackBySortOrderThenThePersistentSetFirst)
{
    int scene = 0, persistent = 0;
    MakeButton("SceneButton", {500, 500}, scene);
    // Both canvases have the same sort order at first, so the tie is settled by DontDestroyOnLoad,
    // which moves this one out of the scene. Its 300 by 300 cover hides the whole 200 by 80
    // button.
    Canvas* loading = UiFactory::CreateCanvas("LoadingCanvas");
    GameObject::DontDestroyOnLoad(&loading->GetGameObject());
    Button* cover = UiFactory::CreateButton("Cover", &loading->GetGameObject(), "Cover", {300, 300});
    PlaceAt(&cover->GetGameObject(), {500, 500}, {300, 300});
    cover->onClick.Add(this, [&persistent] { ++persistent; });

    EXPECT_FALSE(driver.Click("SceneButton"));
    EXPECT_EQ(persistent, 1) << "the surviving canvas covers the scene's";
    EXPECT_EQ(scene, 0);

    // Raising the scene canvas above the other settles the order before the tie rule is needed.
    canvas->sortOrder = 1;
    EXPECT_TRUE(driver.Click("SceneButton"));
    EXPECT_EQ(scene, 1) << "a higher order wins whatever the hierarchy";
}

TEST_F(EventSystemTest, ClicksNeedAnInteractableControlAndALiveSystem)
{
    int clicks = 0;
    Button* button = MakeButton("Button", {500, 500}, clicks);
    GameObject* panel = &button->GetGameObject();

    // Each row breaks one condition and then repairs it, so the rows do not build on one another.
    // The plain row proves that the same press does click when nothing is in the way.
    const struct {
        const char* name;
        std::function<void()> set;
        std::function<void()> undo;
        int clicksAfter;
    } cases[] = {
        {"plain", [] {}, [] {}, 1},
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }, 0},
        {"group not interactable", [&] { panel->AddComponent<CanvasGroup>()->interactable = false; },
            [&] { GameObject::Destroy(panel->GetComponent<CanvasGroup>()); }, 0},
        {"group ignores the pointer", [&] { panel->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
            [&] { GameObject::Destroy(panel->GetComponent<CanvasGroup>()); }, 0},
        {"event system disabled", [&] { events->SetEnabled(false); }, [&] { events->SetEnabled(true); }, 0},
        {"object inactive", [&] { panel->SetActive(false); }, [&] { panel->SetActive(true); }, 0},
    };
    // Taken once while the button is active, so that the same point is pressed in the rows that
    // hide or disable it.
    const glm::vec2 centre = *driver.ScreenCentre("Button");
    for (const auto& c : cases) {
        clicks = 0;
        c.set();
        // Gives the change a frame to take effect before the press arrives.
        driver.Frames(1);
        Input::Instance().PushPointer({PointerEvent::Type::Down, 0, centre});
        driver.Frames(1);
        Input::Instance().PushPointer({PointerEvent::Type::Up, 0, centre});
        driver.Frames(1);
        EXPECT_EQ(clicks, c.clicksAfter) << c.name;
        c.undo();
        driver.Frames(1);
    }
}

TEST_F(EventSystemTest, ReleasingElsewhereOrDraggingCancelsTheClick)
{
    int clicks = 0;
    MakeButton("Button", {500, 500}, clicks);
    const glm::vec2 centre = *driver.ScreenCentre("Button");

    // The release lands at x 900, well outside the button's right edge at 600.
    driver.DragScreen(centre, centre + glm::vec2(400, 0), 4);
    EXPECT_EQ(clicks, 0) << "released off the button";

    // Inside a draggable area a press that moves is a drag, not a click.
    auto* trigger = GameObject::Find("Button")->AddComponent<EventTrigger>();
    glm::vec2 dragged {0.0f};
    trigger->onDrag.Add(this, [&](PointerEventData& data) { dragged = data.position - data.pressPosition; });
    // The pointer ends at x 530, still over the button, so it is the 30 pixel movement that
    // cancels the click.
    driver.DragScreen(centre, centre + glm::vec2(30, 0), 3);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(dragged.x, 30.0f);

    // A small wobble stays a click.
    driver.DragScreen(centre, centre + glm::vec2(3, 2), 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, KeysAreSeenForTheFrameTheyWentDown)
{
    // Notes the frame number whenever the key reads as newly down; a key reported for more than
    // one frame would leave several entries.
    struct KeyWatcher : Component {
        std::vector<long> f11Frames;
        void Update() override
        {
            if (Input::Instance().GetKeyDown(Key::F11))
                f11Frames.push_back(Engine::Current().FrameCount());
        }
    };
    auto* watcher = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
    driver.PressKey(Key::F11);
    driver.Frames(3);
    EXPECT_EQ(watcher->f11Frames.size(), 1u);
    // PressKey also lets the key go, so after the extra frames it no longer reads as held.
    EXPECT_FALSE(Input::Instance().GetKey(Key::F11));
}

TEST_F(EventSystemTest, DriverReportsMissingElements)
{
    test::LogCapture log;
    // A name that matches no element is a false result and a log entry, not a crash of the test.
    EXPECT_FALSE(driver.Click("Nowhere"));
    EXPECT_TRUE(log.Contains("Nowhere"));
}

} // namespace
} // namespace pagelift
