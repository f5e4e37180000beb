/*
 * Runs delayed actions on a component of a small engine whose clock moves by hand, so waits of
 * seconds cost no real time. A test starts a routine on the host, steps the clock and engine
 * together, and reads from a shared list of strings which actions ran and in what order. The last
 * test leaves routines aside and checks the helpers that build and clear child objects.
 */
#include "src/plugin/DelayAction.h"
#include "src/plugin/TranformExtention.h"

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagelift::plugin {
namespace {

class Host : public Component { };

class DelayActionTest : public ::testing::Test {
protected:
    // The clock moves before the frame runs, so the routines in that frame already see the new
    // time.
    void Step(double dt)
    {
        clock.Advance(dt);
        engine.RunFrame();
    }

    // Members are built in the order written: the engine takes the clock, and the host is created
    // once the engine exists.
    ManualClock clock;
    Engine engine { clock };
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> ran;
};

// A delay of zero still leaves the calling code first: the list is empty right after the start and
// filled by a step that adds no time.
TEST_F(DelayActionTest, ZeroSecondsRunsOneStepLaterNotAtOnce)
{
    host->StartRoutine(DelayAction::wait([this] { ran.push_back("now"); }, 0.0));
    EXPECT_TRUE(ran.empty());
    Step(0.0);
    EXPECT_EQ(ran, std::vector<std::string> { "now" });
    Step(1.0);
    EXPECT_EQ(ran.size(), 1u) << "runs once";
}

// The bool results differ, true and false, yet both actions run once their time has passed.
TEST_F(DelayActionTest, EveryFormWaitsItsTimeOrItsWait)
{
    host->StartRoutine(DelayAction::wait([this] { ran.push_back("action"); }, 1.0));
    host->StartRoutine(DelayAction::wait([this] { ran.push_back("bool"); return true; }, 2.0));
    host->StartRoutine(DelayAction::wait([this](const std::string& p) { ran.push_back(p); return false; }, std::string("param"), 3.0));
    bool open = false;
    int waitsMade = 0;
    // This form waits on a routine instead of a number of seconds. The factory captures by
    // reference, so open and waitsMade must outlive the routine's last step.
    host->StartRoutine(DelayAction::wait([this] { ran.push_back("gate"); }, [&]() -> Routine {
        ++waitsMade;
        co_await Until([&] { return open; });
    }));
    EXPECT_EQ(waitsMade, 1) << "the wait is made when the routine starts";

    // What the list holds after 1, 2 and 3 seconds. The gate is absent from each row because open
    // is still false, however much time passes.
    const std::vector<std::vector<std::string>> expected = { { "action" }, { "action", "bool" }, { "action", "bool", "param" } };
    for (const auto& after : expected) {
        Step(1.0);
        EXPECT_EQ(ran, after);
    }
    open = true;
    Step(0.1);
    EXPECT_EQ(ran.back(), "gate");
    EXPECT_EQ(waitsMade, 1);
}

TEST_F(DelayActionTest, AStoppedRoutineNeverRunsItsAction)
{
    RoutineHandle handle = host->StartRoutine(DelayAction::wait([this] { ran.push_back("late"); }, 0.5));
    Step(0.25);
    handle.Stop();
    Step(1.0);
    GameObject::Destroy(host);
    host->StartRoutine(DelayAction::wait([this] { ran.push_back("orphan"); }, 0.0));
    Step(1.0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(DelayActionTest, TransformHelpersBuildResetAndClearChildren)
{
    GameObject* parent = GameObject::Create("parent");
    const TranformExtention::Template tile = [](GameObject* under) {
        GameObject* made = GameObject::Create("tile", under);
        made->GetTransform().SetLocalPosition({ 3, 4, 5 });
        made->GetTransform().SetLocalScale({ 2, 2, 2 });
        return made;
    };
    // The template sets position (3, 4, 5) and scale 2, but the child comes back at 0 and 1, so
    // the reset happens after the template has run.
    GameObject* first = TranformExtention::CreateChild(*parent, tile);
    GameObject* hidden = TranformExtention::CreateChild(*parent, tile, false);
    ASSERT_EQ(parent->ChildCount(), 2u);
    EXPECT_EQ(first->GetTransform().LocalPosition(), glm::vec3(0));
    EXPECT_EQ(first->GetTransform().LocalScale(), glm::vec3(1));
    EXPECT_FALSE(hidden->ActiveSelf());
    // A template that makes nothing gives null back instead of a failed reset.
    EXPECT_EQ(TranformExtention::CreateChild(*parent, [](GameObject*) { return nullptr; }), nullptr);

    TranformExtention::ClearChildren(*parent);
    EXPECT_EQ(parent->ChildCount(), 0u);
    // The child count drops at once, but the lookup by name is checked only after a frame has run.
    Step(0.1);
    EXPECT_EQ(GameObject::Find("tile"), nullptr);
}

} // namespace
} // namespace pagelift::plugin
