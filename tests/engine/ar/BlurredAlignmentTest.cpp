#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/SyntheticHand.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/vision/BlurredAlignment.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/RgbaView.h"
#include "tests/engine/ar/OutlineError.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace pagelift::vision {
namespace {

// `pose` turned by `degrees` about the frame point `at` and moved by `by`.
cv::Matx33d Moved(const cv::Matx33d& pose, cv::Point2d at, double degrees, cv::Point2d by)
{
    const double a = degrees * CV_PI / 180;
    const cv::Matx33d turn(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
    return cv::Matx33d(1, 0, at.x + by.x, 0, 1, at.y + by.y, 0, 0, 1) * turn *
           cv::Matx33d(1, 0, -at.x, 0, 1, -at.y, 0, 0, 1) * pose;
}

// A coloured page under an even blur, where the colours run into the lines:
// from a pose a few pixels and a degree off, the alignment ends on the page,
// small or large, head on or tilted, and fits the frame better than a page
// drawn sharp does. A small page drawn less blurred than the frame is where
// a full Gauss-Newton step overshoots and runs off the page.
TEST(BlurredAlignment, BringsAPoseOffByPixelsOntoABlurredColouredPage)
{
    struct Case {
        const char* what;
        std::uint32_t art, colours;
        float blur;
        SyntheticPose pose;
        double sigma;  // half-size pixels
        double within; // pixels of the true outline
    };
    const Case cases[] = {
        {"blur 3, head on", 41, 7, 3, {0, 60, 8, 0.7f, 0.5f, 0.5f}, 1.7, 2},
        {"blur 3, tilted, small", 41, 7, 3, {40, 60, 8, 0.35f, 0.5f, 0.5f}, 1.7, 2},
        {"blur 2, tilted", 41, 7, 2, {30, 60, 8, 0.55f, 0.5f, 0.5f}, 1.3, 2},
        {"blur 3, small, drawn less blurred", 101, 501, 3, {20.7f, 58, 11.9f, 0.343f, 0.563f, 0.495f}, 1.3, 8},
    };
    for (const Case& c : cases) {
        const RgbaBuffer art = DrawLineArtPage(c.art, 840, 594);
        const TargetModel target(BuildTarget("page", 297, 210, art));
        const SyntheticPose pose = c.pose;
        SyntheticCamera camera(640, 480, {{ColourInPage(art, c.colours), [pose](int) { return std::optional(pose); }}}, 18);
        camera.SetLook({.blurSigma = c.blur});
        RgbaBuffer frame;
        ASSERT_TRUE(camera.Read(frame));
        const cv::Mat gray = GrayFromRgba(RgbaView(frame));
        const PageOutline truth = *camera.GroundTruth()[0];
        const cv::Matx33d start = Moved(TruePose(target, truth), {320, 240}, 1.0, {3, -2.5});
        ASSERT_GT(OutlineError(start, target, truth), 4) << c.what;
        const auto fit = AlignBlurred(target, gray, start, c.sigma);
        ASSERT_TRUE(fit) << c.what;
        EXPECT_LT(OutlineError(fit->pose, target, truth), c.within) << c.what;
        const auto sharp = AlignBlurred(target, gray, start, 0.5);
        EXPECT_TRUE(!sharp || sharp->correlation < fit->correlation) << c.what;
    }
}

// The blur measured around the page tells an out-of-focus frame from a sharp
// one, whatever covers the page: a hand over a sharp page has sharp edges of
// its own, where the patch search matches as loosely as on a blurred page.
TEST(BlurredAlignment, MeasuresTheFramesBlurAroundThePage)
{
    const RgbaBuffer art = DrawLineArtPage(43, 840, 594);
    const TargetModel target(BuildTarget("page", 297, 210, art));
    const RgbaBuffer coloured = ColourInPage(art, 8);
    struct Case {
        const char* what;
        float blur, hand;
        double least, most; // half-size pixels
    };
    const Case cases[] = {
        {"sharp", 0, 0, 0.3, 0.75},
        {"sharp, a hand over 40 %", 0, 0.4f, 0.3, 0.75},
        {"blur 2", 2, 0, 0.85, 1.3},
        {"blur 3", 3, 0, 1.2, 1.8},
        {"blur 3, a hand over 40 %", 3, 0.4f, 1.0, 1.8},
    };
    for (const Case& c : cases) {
        const SyntheticPose pose{25, 40, 5, 0.55f, 0.5f, 0.5f};
        SyntheticPage page{coloured, [pose](int) { return std::optional(pose); }};
        if (c.hand > 0)
            page.hand = [&c](int) { return std::optional(SyntheticHand{PageEdge::Bottom, 0.5f, c.hand}); };
        SyntheticCamera camera(640, 480, {page}, 9);
        camera.SetLook({.blurSigma = c.blur});
        RgbaBuffer frame;
        ASSERT_TRUE(camera.Read(frame));
        const double measured =
            PageBlur(target, GrayFromRgba(RgbaView(frame)), TruePose(target, *camera.GroundTruth()[0]));
        EXPECT_GE(measured, c.least) << c.what;
        EXPECT_LE(measured, c.most) << c.what;
    }
}

// A page all but out of view leaves too little to align with.
TEST(BlurredAlignment, GivesNoneForAPageOutOfView)
{
    const TargetModel target(BuildTarget("page", 297, 210, DrawLineArtPage(42, 840, 594)));
    const cv::Mat frame(480, 640, CV_8U, cv::Scalar(200));
    EXPECT_FALSE(AlignBlurred(target, frame, cv::Matx33d(1, 0, 625, 0, 1, 465, 0, 0, 1), 1.5));
}

} // namespace
} // namespace pagelift::vision
