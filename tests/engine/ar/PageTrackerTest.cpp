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

// Follows the page over `frames` frames of `camera`, from its true pose on
// the first; `beforeFrame` may change the camera's look before a frame is
// read. Returns how many frames had the outline within 5 pixels, or -1
// when the page was lost.
int FramesKeptClose(PageTracker& tracker, const TargetModel& target, SyntheticCamera& camera, int frames,
                    const std::function<void(int)>& beforeFrame = {})
{
    std::optional<FrameContext> previous;
    RgbaBuffer frame;
    int close = 0;
    for (int i = 0; i < frames; ++i) {
        if (beforeFrame)
            beforeFrame(i);
        if (!camera.Read(frame)) {
            ADD_FAILURE() << "no frame " << i;
            return -1;
        }
        FrameContext current(GrayFromRgba(RgbaView(frame)));
        const PageOutline truth = *camera.GroundTruth()[0];
        const bool kept = previous ? tracker.Track(target, *previous, current) : tracker.Start(target, TruePose(target, truth), current);
        if (!kept) {
            ADD_FAILURE() << "lost on frame " << i;
            return -1;
        }
        close += OutlineError(tracker.Pose(), target, truth) <= 5;
        previous.emplace(std::move(current));
    }
    return close;
}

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
        SCOPED_TRACE(c.what);
        PageTracker tracker;
        constexpr int kFrames = 50;
        EXPECT_GE(FramesKeptClose(tracker, target, camera, kFrames) * 10, kFrames * 9);
        EXPECT_TRUE(tracker.Smeared());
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
        SCOPED_TRACE(c.what);
        PageTracker tracker;
        EXPECT_GE(FramesKeptClose(tracker, target, camera, c.frames) * 20, c.frames * c.closeOfTwenty);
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

// A page seen steeply, or a little out of focus, matches its patches more
// loosely than a page seen sharp and head-on, though it measures sharp, and
// is followed by them all the same. One that then goes out of focus, or is
// smeared, is followed on by the alignment made for that: its outline stays
// within 5 pixels on nine frames in ten.
TEST(PageTracker, KeepsASteepOrSlightlyBlurredPageAndOneThatBlursLater)
{
    struct Case {
        const char* what;
        float tilt, width;
        SyntheticLook first, then;
    };
    const Case cases[] = {
        {"seen at 70 degrees", 70, 0.45f, {}, {}},
        {"blur 1", 25, 0.3f, {.blurSigma = 1}, {.blurSigma = 1}},
        {"at 70 degrees, then blur 3", 70, 0.45f, {}, {.blurSigma = 3}},
        {"at 70 degrees, then smeared 15 px", 70, 0.45f, {}, {.motionBlurLength = 15}},
    };
    constexpr int kFrames = 72, kChange = 24;
    const RgbaBuffer art = DrawLineArtPage(34, 840, 594);
    const TargetModel target(BuildTarget("page", 297, 210, art));
    const RgbaBuffer coloured = ColourInPage(art, 15);
    for (const Case& c : cases) {
        const auto pose = [&](int f) {
            return std::optional(SyntheticPose{float(c.tilt - 2 + 2 * std::sin(f * 0.05)), float(40 + 0.5 * f),
                                               float(0.2 * f), float(c.width - 0.001 * f), float(0.5 + 0.002 * f), 0.5f});
        };
        SyntheticCamera camera(640, 480, {{coloured, pose}}, 7);
        camera.SetLook(c.first);
        SCOPED_TRACE(c.what);
        PageTracker tracker;
        const auto blurLater = [&](int f) {
            if (f == kChange)
                camera.SetLook(c.then);
        };
        EXPECT_GE(FramesKeptClose(tracker, target, camera, kFrames, blurLater) * 10, kFrames * 9);
    }
}

} // namespace
} // namespace pagelift::vision
