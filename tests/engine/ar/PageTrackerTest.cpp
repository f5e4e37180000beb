#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/SyntheticHand.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/PageTracker.h"
#include "engine/ar/vision/RgbaView.h"
#include "tests/engine/ar/OutlineError.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace pagelift::vision {
namespace {

// A phone moved while the shutter was open smears the page along its
// motion: its lines come out wide and faint on one axis only. Started from
// the page's true pose, the tracker keeps the page as it turns, tilts and
// shrinks, its outline within 5 pixels on nine frames in ten.
TEST(PageTracker, KeepsASmearedPageFromItsTruePose)
{
    const RgbaBuffer art = DrawLineArtPage(31, 840, 594);
    const TargetModel target(BuildTarget("page", 297, 210, art));
    const RgbaBuffer coloured = ColourInPage(art, 12);
    const auto moving = [](int f) {
        return std::optional(SyntheticPose{float(15 + 0.6 * f), float(40 + f), float(0.3 * f), float(0.7 - 0.005 * f),
                                           float(0.5 + 0.002 * f), 0.5f});
    };
    struct Case {
        const char* what;
        float length, degrees;
    };
    const Case cases[] = {{"15 px along the rows", 15, 0}, {"12 px at 60 degrees", 12, 60}};
    for (const Case& c : cases) {
        SyntheticCamera camera(640, 480, {{coloured, moving}}, 3);
        SyntheticLook look;
        look.motionBlurLength = c.length;
        look.motionBlurDegrees = c.degrees;
        camera.SetLook(look);
        PageTracker tracker;
        std::optional<FrameContext> previous;
        RgbaBuffer frame;
        int close = 0, frames = 0;
        for (int i = 0; i < 50 && camera.Read(frame); ++i) {
            FrameContext current(GrayFromRgba(RgbaView(frame)));
            const PageOutline truth = *camera.GroundTruth()[0];
            bool kept = false;
            if (!previous) {
                kept = tracker.Start(target, TruePose(target, truth), current);
            } else {
                kept = tracker.Track(target, *previous, current);
            }
            ASSERT_TRUE(kept) << c.what << ", frame " << i;
            ++frames;
            close += OutlineError(tracker.Pose(), target, truth) <= 5;
            previous.emplace(std::move(current));
        }
        EXPECT_TRUE(tracker.Smeared()) << c.what;
        EXPECT_GE(close * 10, frames * 9) << c.what;
    }
}

// A phone out of focus blurs the page evenly, and the crayon's colours run
// into its lines; a hand that a child slides along a sharp page makes the
// page's patches match as loosely. Started from the page's true pose, the
// tracker keeps either page, its outline within 5 pixels on nine frames in
// ten (under the hand, nineteen in twenty).
TEST(PageTracker, KeepsABlurredOrCoveredColouredPageFromItsTruePose)
{
    struct Case {
        const char* what;
        std::uint32_t art, colours, camera;
        float blur;
        std::function<std::optional<SyntheticPose>(int)> pose;
        std::function<std::optional<SyntheticHand>(int)> hand;
        int frames, closeOfTwenty;
    };
    const Case cases[] = {
        {"blur 3", 33, 14, 6, 3,
         [](int f) {
             return std::optional(SyntheticPose{float(10 + 0.8 * f), float(50 + f), float(0.3 * f), float(0.65 - 0.006 * f),
                                                float(0.5 + 0.002 * f), 0.5f});
         },
         nullptr, 48, 18},
        {"sharp, a hand over 40 %", 102, 502, 39, 0,
         [](int f) {
             return std::optional(SyntheticPose{float(25 + 15 * std::sin(f * 0.021)), float(30 + 40 * std::sin(f * 0.013)),
                                                float(8 * std::sin(f * 0.017)), float(0.58 + 0.12 * std::sin(f * 0.025)),
                                                float(0.5 + 0.06 * std::sin(f * 0.031)), float(0.5 + 0.05 * std::cos(f * 0.027))});
         },
         [](int f) {
             return std::optional(SyntheticHand{PageEdge::Bottom, float(0.5 + 0.15 * std::sin(f * 0.03)), 0.4f,
                                                std::clamp(float(f - 20) / 40, 0.f, 1.f), float(10 * std::sin(f * 0.019))});
         },
         110, 19},
    };
    for (const Case& c : cases) {
        const RgbaBuffer art = DrawLineArtPage(c.art, 840, 594);
        const TargetModel target(BuildTarget("page", 297, 210, art));
        SyntheticCamera camera(640, 480, {{ColourInPage(art, c.colours), c.pose, c.hand}}, c.camera);
        camera.SetLook({.blurSigma = c.blur});
        PageTracker tracker;
        std::optional<FrameContext> previous;
        RgbaBuffer frame;
        int close = 0, frames = 0;
        for (int i = 0; i < c.frames && camera.Read(frame); ++i) {
            FrameContext current(GrayFromRgba(RgbaView(frame)));
            const PageOutline truth = *camera.GroundTruth()[0];
            const bool kept = previous ? tracker.Track(target, *previous, current) : tracker.Start(target, TruePose(target, truth), current);
            ASSERT_TRUE(kept) << c.what << ", frame " << i;
            ++frames;
            close += OutlineError(tracker.Pose(), target, truth) <= 5;
            previous.emplace(std::move(current));
        }
        EXPECT_GE(close * 20, frames * c.closeOfTwenty) << c.what << ": " << close << " of " << frames;
    }
}

// An anchoring frame takes the page's motion over the last frame as its
// guess of the pose, instead of the flow. A phone jerked on such a frame
// moves the page further than the search reaches from that guess; the flow
// then follows the page all the same.
TEST(PageTracker, KeepsAPageThatJerksOnAnAnchoringFrame)
{
    const RgbaBuffer art = DrawLineArtPage(32, 840, 594);
    const TargetModel target(BuildTarget("page", 297, 210, art));
    const auto jerking = [](int f) {
        // Steady, then 12 pixels to the right on the frames that anchor.
        const float jerks = float(f / PageTracker::kAnchorInterval);
        return std::optional(SyntheticPose{20, 30, 0, 0.6f, 0.4f + 0.002f * f + 0.019f * jerks, 0.5f});
    };
    SyntheticCamera camera(640, 480, {{ColourInPage(art, 13), jerking}}, 4);
    PageTracker tracker;
    std::optional<FrameContext> previous;
    RgbaBuffer frame;
    for (int i = 0; i < 3 * PageTracker::kAnchorInterval + 1 && camera.Read(frame); ++i) {
        FrameContext current(GrayFromRgba(RgbaView(frame)));
        const PageOutline truth = *camera.GroundTruth()[0];
        const bool kept = previous ? tracker.Track(target, *previous, current) : tracker.Start(target, TruePose(target, truth), current);
        ASSERT_TRUE(kept) << "frame " << i;
        EXPECT_LT(OutlineError(tracker.Pose(), target, truth), 2.0) << "frame " << i;
        previous.emplace(std::move(current));
    }
}

} // namespace
} // namespace pagelift::vision
