/*
 * Tests coroutine routines by having them write to a journal while frames are stepped by hand. A
 * test starts a routine, which runs at once up to its first wait, then advances the clock and
 * compares the order of entries. The cases cover the kinds of wait, routines awaiting routines,
 * exceptions, stopping, and release of what a routine holds. Several tests disable the Runner so
 * that LateUpdate adds nothing; its routines run on, since it is deactivating the object that
 * stops them.
 */
#include "tests/engine/core/EngineFixture.h"
#include "tests/support/LogCapture.h"

#include <stdexcept>

namespace pagelift::test {

using RoutineTest = EngineTest;
using Journal = std::vector<std::string>;

// A component whose routines write into a journal; the test hands it the
// routine to run.
class Runner : public Component {
public:
    Journal journal;

    Routine Waits()
    {
        journal.push_back("start");
        co_await NextFrame {};
        journal.push_back("next-frame");
        co_await Seconds(0.5);
        journal.push_back("half-second");
        // The condition is checked again in later frames, so a test ends the wait by setting `go`.
        co_await Until([this] { return go; });
        journal.push_back("until");
        co_await EndOfFrame {};
        journal.push_back("end-of-frame");
    }

    Routine Child()
    {
        journal.push_back("child-start");
        co_await NextFrame {};
        journal.push_back("child-end");
    }

    Routine Parent()
    {
        // Child runs up to its wait here, without a frame in between, and Parent resumes in the
        // frame where Child ends.
        co_await Child();
        journal.push_back("parent-after-child");
        co_await Child();
        journal.push_back("parent-end");
    }

    Routine Thrower()
    {
        co_await Child();
        throw std::runtime_error("bad data");
    }

    Routine ThrowingChild()
    {
        journal.push_back("child-start");
        co_await NextFrame {};
        throw std::runtime_error("inner");
    }

    Routine AwaitsThrowingChild()
    {
        co_await ThrowingChild();
        // Reached only if the child's exception failed to pass through the co_await above.
        journal.push_back("must-not-run");
    }

    // A condition that owns a resource, named before the wait.
    Routine OwningCondition(std::shared_ptr<int> token)
    {
        // Capturing the token by value gives the condition its own share, which must last as long
        // as the routine is suspended.
        auto done = [token, this] { return go && *token == 1; };
        co_await Until(done);
        journal.push_back("owning-done");
    }

    Routine Forever()
    {
        for (;;) {
            co_await NextFrame {};
            journal.push_back("tick");
        }
    }

    bool go = false;

protected:
    // Marks where LateUpdate falls, so entries show which side of it a wait resumed on.
    void LateUpdate() override { journal.push_back("late"); }
};

TEST_F(RoutineTest, WaitsResumeInTheirOwnStepsAndNeverInTheFrameTheySuspended)
{
    Runner* runner = GameObject::Create("r")->AddComponent<Runner>();
    RoutineHandle handle = runner->StartRoutine(runner->Waits());
    EXPECT_EQ(runner->journal, (Journal { "start" }));

    Step(0.1);
    EXPECT_EQ(runner->journal, (Journal { "start", "next-frame", "late" }));
    // The half second counts from the frame that wrote next-frame: 0.3 + 0.1 is short of it, and
    // the next 0.1 completes it.
    Step(0.3);
    Step(0.1);
    EXPECT_EQ(runner->journal.back(), "late");  // 0.4 s of 0.5 s
    runner->journal.clear();
    Step(0.1);
    EXPECT_EQ(runner->journal, (Journal { "half-second", "late" }));
    runner->go = true;
    runner->journal.clear();
    Step();
    // Until is checked after Update; EndOfFrame then resumes after drawing.
    EXPECT_EQ(runner->journal, (Journal { "until", "late", "end-of-frame" }));
    EXPECT_FALSE(handle.Running());
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd)
{
    Runner* runner = GameObject::Create("r")->AddComponent<Runner>();
    runner->SetEnabled(false);  // no LateUpdate noise; routines still run
    runner->StartRoutine(runner->Parent());
    Steps(3);
    // The start writes child-start, the first frame everything from child-end to the second
    // child-start, and the second frame the rest; the third adds nothing.
    EXPECT_EQ(runner->journal, (Journal { "child-start", "child-end", "parent-after-child", "child-start", "child-end", "parent-end" }));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndTheRoutinesAwaitingItWithALogLine)
{
    LogCapture log;
    Runner* runner = GameObject::Create("r")->AddComponent<Runner>();
    runner->SetEnabled(false);
    RoutineHandle thrower = runner->StartRoutine(runner->Thrower());
    RoutineHandle nested = runner->StartRoutine(runner->AwaitsThrowingChild());
    // An unrelated routine, to show that the two failures end just their own chains.
    RoutineHandle other = runner->StartRoutine(runner->Forever());
    Steps(3);
    EXPECT_FALSE(thrower.Running());
    EXPECT_FALSE(nested.Running());
    EXPECT_TRUE(other.Running());
    EXPECT_TRUE(log.Contains("bad data"));
    EXPECT_TRUE(log.Contains("inner"));
    EXPECT_EQ(std::count(runner->journal.begin(), runner->journal.end(), "must-not-run"), 0);
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwnerAndOnDeactivation)
{
    Runner* runner = GameObject::Create("r")->AddComponent<Runner>();
    runner->SetEnabled(false);
    RoutineHandle first = runner->StartRoutine(runner->Forever());
    Step();
    runner->GetGameObject().SetActive(false);
    EXPECT_FALSE(first.Running());
    runner->GetGameObject().SetActive(true);

    RoutineHandle second = runner->StartRoutine(runner->Forever());
    Step();
    GameObject::Destroy(&runner->GetGameObject());
    Step();
    EXPECT_FALSE(second.Running());
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, NamedConditionKeepsWhatItOwnsAcrossTheWait)
{
    Runner* runner = GameObject::Create("r")->AddComponent<Runner>();
    runner->SetEnabled(false);
    auto token = std::make_shared<int>(1);
    runner->StartRoutine(runner->OwningCondition(token));
    Step();
    runner->go = true;
    Step();
    EXPECT_EQ(runner->journal, (Journal { "owning-done" }));
    // Back to the test's own share: the parameter and the lambda's copy went with the finished
    // routine.
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(RoutineTest, StopFromAHandleAndZeroSecondsWaitsAFrame)
{
    Runner* runner = GameObject::Create("r")->AddComponent<Runner>();
    runner->SetEnabled(false);
    RoutineHandle ticking = runner->StartRoutine(runner->Forever());
    Step();
    ticking.Stop();
    Step();
    // The first Step writes the tick; the stopped routine adds none in the second.
    EXPECT_EQ(runner->journal, (Journal { "tick" }));

    struct ZeroWait : Component {
        int resumed = 0;
        Routine Run()
        {
            co_await Seconds(0);
            ++resumed;
        }
    };
    auto* zero = runner->GetGameObject().AddComponent<ZeroWait>();
    zero->StartRoutine(zero->Run());
    EXPECT_EQ(zero->resumed, 0);
    // No time passes, yet the wait still takes a frame to end instead of resuming inside
    // StartRoutine.
    Step(0);
    EXPECT_EQ(zero->resumed, 1);
}

} // namespace pagelift::test
