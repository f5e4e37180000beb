#include "engine/ar/vision/Detector.h"

#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/RgbaView.h"
#include "tests/engine/ar/OutlineError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pagelift::vision {
namespace {

// A phone moved during the exposure smears the page along the motion by 10
// to 15 pixels. The page is still detected from that one frame, in whichever
// direction the smear runs, its outline mostly within 5 pixels of the truth
// and never far beyond (bench_ar counts how often over many frames).
TEST(Detector, FindsAPageSmearedByTheCamerasMotion)
{
    const RgbaBuffer art = DrawLineArtPage(31, 840, 594);
    const TargetRecord record = BuildTarget("cat", 297, 210, art);
    const TargetModel model(record);
    const RgbaBuffer coloured = ColourInPage(art, 9);
    const struct {
        float length, degrees;
        SyntheticPose pose;
    } cases[] = {
        {15, 0, {20, 30, 10, 0.6f, 0.5f, 0.5f}},    {15, 45, {30, 120, -15, 0.5f, 0.45f, 0.55f}},
        {15, 90, {10, 200, 5, 0.7f, 0.5f, 0.5f}},   {15, 150, {25, 300, 20, 0.6f, 0.5f, 0.5f}},
        {10, 0, {35, 60, -5, 0.45f, 0.5f, 0.5f}},
    };
    std::vector<double> errors;
    for (const auto& c : cases) {
        SyntheticCamera camera(640, 480, {{coloured, [&c](int) { return std::optional(c.pose); }}}, 5);
        SyntheticLook look{0.5f, 2, 1, 0.1f};
        look.motionBlurLength = c.length;
        look.motionBlurDegrees = c.degrees;
        camera.SetLook(look);
        RgbaBuffer frame;
        camera.Read(frame);
        FrameContext context(GrayFromRgba(RgbaView(frame)));
        const auto pose = Detector().Detect(context, DetectFrameFeatures(context), model);
        ASSERT_TRUE(pose) << c.length << " px at " << c.degrees << "°";
        // Unrefined, the smeared corners leave the outline 8 to 60 pixels off.
        errors.push_back(OutlineError(*pose, model, *camera.GroundTruth()[0]));
        EXPECT_LT(errors.back(), 10) << c.length << " px at " << c.degrees << "°";
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_LT(errors[errors.size() / 2], 5);
}

// The pages followed are masked out of the search for the others. What is
// left open can lie where only the larger of a smeared frame's two searched
// sizes finds corners (the smaller one keeps its corners clear of its
// edges): the frame still gives the corners it has.
TEST(Detector, ASmearedFrameOpenOnlyNearItsEdgeGivesTheCornersThere)
{
    const RgbaBuffer coloured = ColourInPage(DrawLineArtPage(31, 840, 594), 9);
    SyntheticCamera camera(640, 480, {{coloured, [](int) { return std::optional(SyntheticPose{10, 0, 0, 0.95f, 0.5f, 0.5f}); }}}, 5);
    SyntheticLook look{0.5f, 2, 1, 0.1f};
    look.motionBlurLength = 15;
    camera.SetLook(look);
    RgbaBuffer frame;
    camera.Read(frame);
    FrameContext context(GrayFromRgba(RgbaView(frame)));
    ASSERT_TRUE(context.Blur().Smeared());
    cv::Mat mask(context.Size(), CV_8U, cv::Scalar(0));
    mask(cv::Rect(30, 0, 8, mask.rows)).setTo(255);
    const FrameFeatures features = DetectFrameFeatures(context, mask);
    EXPECT_FALSE(features.keypoints.empty());
    EXPECT_EQ(features.descriptors.rows, int(features.keypoints.size()));
}

} // namespace
} // namespace pagelift::vision
