#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/vision/LineCheck.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/RgbaView.h"
#include "tests/engine/ar/OutlineError.h"

#include <gtest/gtest.h>

#include <optional>

namespace pagelift::vision {
namespace {

struct Seen {
    cv::Mat lines;    // the frame's line map
    cv::Matx33d pose; // the page's true pose in it
};

Seen Photograph(const RgbaBuffer& page, const TargetModel& target, SyntheticPose where)
{
    SyntheticCamera camera(640, 480, {{page, [where](int) { return std::optional(where); }}}, 5);
    RgbaBuffer frame;
    camera.Read(frame);
    return {ComputeLineMap(GrayFromRgba(RgbaView(frame))), TruePose(target, *camera.GroundTruth()[0])};
}

double Agreement(const TargetModel& target, const Seen& seen, const cv::Matx33d& pose)
{
    return LineAgreement(target.verifyMap, target.verifyScale, seen.lines, pose);
}

// The frame's lines agree with the reference's at the page's true pose,
// over the part of the page in view only; a pose a few pixels off, or
// another page's lines, agree far less; a page almost out of view is not
// judged at all.
TEST(LineCheck, AgreesWithThePagesTruePoseOverThePartInView)
{
    const RgbaBuffer art = DrawLineArtPage(7, 840, 594);
    const TargetModel target(BuildTarget("page", 297, 210, art));
    const RgbaBuffer coloured = ColourInPage(art, 3);
    const Seen whole = Photograph(coloured, target, {20, 30, 5, 0.6f, 0.5f, 0.5f});
    const double truth = Agreement(target, whole, whole.pose);
    EXPECT_GT(truth, 0.9);

    const cv::Matx33d shifted = cv::Matx33d(1, 0, 12, 0, 1, 9, 0, 0, 1) * whole.pose;
    EXPECT_LT(Agreement(target, whole, shifted), 0.5);

    const Seen half = Photograph(coloured, target, {20, 30, 5, 0.6f, 0.95f, 0.5f});
    EXPECT_GT(Agreement(target, half, half.pose), truth - 0.1) << "the half out of view counts against the pose";

    const Seen edge = Photograph(coloured, target, {0, 0, 0, 0.6f, 1.22f, 0.5f});
    EXPECT_EQ(Agreement(target, edge, edge.pose), 0);

    // Of the same size, so the same pose puts it where the page is.
    const TargetModel stranger(BuildTarget("other", 297, 210, DrawLineArtPage(8, 840, 594)));
    EXPECT_LT(Agreement(stranger, whole, whole.pose), 0.3);
}

} // namespace
} // namespace pagelift::vision
