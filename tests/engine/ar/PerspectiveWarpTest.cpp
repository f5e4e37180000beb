/*
 * Compares WarpPerspective with OpenCV's own warp on the same image and map, and checks that it
 * turns down unusable maps without touching the target. The maps lead from target pixels to source
 * pixels, and most are solved from the outline a page has in the source.
 */
#include "engine/ar/vision/PerspectiveWarp.h"
#include "engine/ar/vision/RgbaView.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <limits>

namespace pagelift::vision {
namespace {

// Smooth noise: OpenCV places its samples to 1/32 pixel and ours to 1/256,
// which only shows on hard edges.
RgbaBuffer SmoothNoise(int width, int height)
{
    RgbaBuffer image(width, height);
    // The view shares the image's pixels, so filling and blurring it writes into the image. The
    // fixed seed gives the same noise on each run, in all four channels.
    cv::Mat view = RgbaView(image);
    cv::RNG(9).fill(view, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(view, view, cv::Size(0, 0), 2.5);
    return image;
}

cv::Matx33d TargetToSource(cv::Size target, const std::vector<cv::Point2f>& outline)
{
    // Corners go clockwise from the top left and lie at the full width and height, not at the last
    // pixel. With the whole-frame case, target column 699 maps to 699 * 640 / 700 = 639.09, just
    // past the last source column, so even there the border is repeated.
    const float w = float(target.width), h = float(target.height);
    return cv::getPerspectiveTransform(std::vector<cv::Point2f>{{0, 0}, {w, 0}, {w, h}, {0, h}}, outline);
}

TEST(PerspectiveWarp, DrawsWhatOpenCvsWarpDraws)
{
    struct Case {
        const char* what;
        cv::Size target;
        std::vector<cv::Point2f> outline;
    };
    const Case cases[] = {
        {"tilted page inside the frame", {512, 362}, {{150, 90}, {500, 120}, {530, 400}, {110, 380}}},
        {"corners beyond every edge repeat the border", {512, 362}, {{-80, -40}, {700, 10}, {660, 530}, {-20, 500}}},
        {"the whole frame, edge pixels included", {700, 520}, {{0, 0}, {640, 0}, {640, 480}, {0, 480}}},
        {"mirrored and turned", {362, 512}, {{500, 400}, {120, 420}, {90, 60}, {530, 100}}},
        {"small page, much enlarged", {509, 250}, {{300, 200}, {340, 205}, {338, 224}, {301, 220}}},
        {"widths that are not a multiple of four", {13, 7}, {{10, 10}, {200, 40}, {210, 300}, {5, 280}}},
        {"a single pixel", {1, 1}, {{100, 100}, {140, 100}, {140, 140}, {100, 140}}},
    };
    const RgbaBuffer camera = SmoothNoise(640, 480);
    for (const Case& c : cases) {
        const cv::Matx33d map = TargetToSource(c.target, c.outline);
        cv::Mat expected;
        // The map already leads from target to source; without WARP_INVERSE_MAP OpenCV would
        // invert it first.
        cv::warpPerspective(RgbaView(camera), expected, map, c.target, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_REPLICATE);
        RgbaBuffer target(c.target.width, c.target.height);
        ASSERT_TRUE(WarpPerspective(camera, map, target)) << c.what;
        cv::Mat difference;
        cv::absdiff(RgbaView(target), expected, difference);
        double largest = 0;
        // Viewed as one channel, so the largest difference is taken over every channel of every
        // pixel.
        cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
        EXPECT_LE(largest, 2) << c.what;
    }
}

TEST(PerspectiveWarp, RefusesMapsNoPageCanShowAndKeepsTheTarget)
{
    const RgbaBuffer camera = SmoothNoise(64, 48);
    const cv::Size size(32, 20);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        cv::Matx33d map;
        const RgbaBuffer* source;
    };
    const RgbaBuffer onePixel(1, 1);
    // In the crossed case the map's divisor is 1 - y / 10: it is 1 at the top, 0 on row 10 and -1
    // at the bottom of the 20 rows. The last case has a harmless identity map, so only its source
    // can be the reason for refusal.
    const Case cases[] = {
        // What the perspective solver returns for an outline on a line or a point.
        {"singular", cv::Matx33d(0, 0, 0, 0, 0, 0, 0, 0, 1), &camera},
        {"sides crossing, so the horizon runs through the target",
         TargetToSource(size, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}), &camera},
        {"not finite", cv::Matx33d(1, 0, nan, 0, 1, 0, 0, 0, 1), &camera},
        {"a source with no neighbouring pixel", cv::Matx33d::eye(), &onePixel},
    };
    for (const Case& c : cases) {
        RgbaBuffer target(size.width, size.height);
        // A marker value in every byte: if the count below still equals the size, the refused warp
        // changed nothing.
        std::fill(target.pixels.begin(), target.pixels.end(), 77);
        EXPECT_FALSE(WarpPerspective(*c.source, c.map, target)) << c.what;
        EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), 77), std::ptrdiff_t(target.pixels.size()))
            << c.what;
    }
}

} // namespace
} // namespace pagelift::vision
