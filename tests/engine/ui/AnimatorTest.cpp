/*
 * Plays clips on a dialog panel and samples its alpha, scale and position as the test driver moves
 * time forward. The fixture gives the panel a Show and a Close state and records the names
 * reported by onStateFinished. The cases then check the tween itself, a listener that destroys the
 * animated object, and a request for a state that was not added.
 */
#include "tests/engine/ui/UiFixture.h"

#include "tests/support/LogCapture.h"
#include "engine/core/Ref.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"

namespace pagelift {
namespace {

using test::UiTest;

class AnimatorTest : public UiTest {
protected:
    AnimatorTest()
    {
        panel = UiFactory::CreateElement("Dialog", Root(), {600, 400});
        animator = panel->AddComponent<Animator>();
        auto show = AnimationClip::PopIn(0.5f);
        // With linear easing, half the time means half the way, so the expected values can be
        // worked out by hand.
        show->easing = Easing::Linear;
        show->position = AnimationClip::Channel<glm::vec2> {{0, -100}, {0, 0}};
        animator->AddState("Show", show);
        animator->AddState("Close", AnimationClip::PopOut(0.2f));
        animator->onStateFinished.Add(this, [this](const std::string& state) { finished.push_back(state); });
    }

    float Alpha() const { return panel->GetComponent<CanvasGroup>()->alpha; }

    GameObject* panel = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> finished;
};

TEST_F(AnimatorTest, StateTweensFromStartToEndOverItsLengthAndReportsTheEndOnce)
{
    ASSERT_TRUE(animator->Play("Show"));
    driver.Frames(1);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f) << "the first frame shows the start";
    EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 0.8f);
    // Halfway through the 0.5 second clip: alpha is 0.5 and y is -100 + 0.5 * 100 = -50. Both
    // tolerances are 4 per cent of the channel's range, which leaves room for time advancing in
    // whole frames.
    driver.Seconds(0.25);
    EXPECT_NEAR(Alpha(), 0.5f, 0.04f);
    EXPECT_NEAR(panel->GetComponent<RectTransform>()->anchoredPosition.y, -50.0f, 4.0f);
    EXPECT_TRUE(finished.empty());
    // 0.25 + 0.3 seconds is past the clip's 0.5, so the values must rest exactly on the end.
    driver.Seconds(0.3);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(finished, (std::vector<std::string> {"Show"}));
    driver.Seconds(1.0);
    EXPECT_EQ(finished.size(), 1u) << "held at the end, reported once";
    EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(AnimatorTest, ClosingClipCanDestroyItsDialogAtTheEnd)
{
    // The Ref turns false once the object is destroyed, so it can be tested afterwards; the raw
    // panel pointer cannot tell.
    Ref<GameObject> dialog = panel;
    animator->onStateFinished.Add(panel, [this](const std::string& state) {
        if (state == "Close")
            GameObject::Destroy(panel);
    });
    animator->Play("Show");
    driver.Frames(3);
    // Starting Close replaces the running Show after three frames. Show therefore reports no end,
    // and the listener above acts on Close alone.
    animator->Play("Close");
    driver.Seconds(0.1);
    EXPECT_TRUE(dialog) << "still there while it closes";
    // 0.1 + 0.15 seconds exceeds the 0.2 second Close clip, so its end has been reported and the
    // dialog destroyed.
    driver.Seconds(0.15);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(finished, (std::vector<std::string> {"Close"})) << "the interrupted Show never finished";
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing)
{
    test::LogCapture log;
    // Play refuses by returning false, and the log names the state that was asked for.
    EXPECT_FALSE(animator->Play("Hide"));
    EXPECT_TRUE(log.Contains("Hide"));
    EXPECT_FALSE(animator->IsPlaying());
}

} // namespace
} // namespace pagelift
