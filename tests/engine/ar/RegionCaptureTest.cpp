/*
 * Checks how the page outline in a camera frame becomes a flat picture whose size follows the
 * plane. The tests give Update a frame and four corners in frame pixels, then look at Target, at
 * the two bounds signals or at the saved PNG. A small four-coloured frame lets single pixels show
 * which way the sampling runs, while a rendered tilted page checks the whole path by likeness.
 * Extents and switches are set before Update, because the drawing depends on them.
 */
#include "engine/ar/ColouringPage.h"
#include "engine/ar/RegionCapture.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/vision/RgbaView.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace pagelift {
namespace {

// The longer side gets the resolution, the shorter one is scaled by the ratio and comes out whole:
// 512 * 210 / 297 = 362.02 gives 362, and 256 * 1 / 3 = 85.33 gives 85.
TEST(RegionCapture, SizeFollowsThePlaneWithTheLongerSideAtTheResolution)
{
    struct Case {
        int resolution;
        float width, height;
        CaptureSize size;
    };
    const Case cases[] = {
        {512, 297, 210, {512, 362}}, {512, 210, 297, {362, 512}}, {512, 40, 40, {512, 512}},
        {256, 3, 1, {256, 85}},      {1024, 297, 210, {1024, 724}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegionCapture::SizeFor(c.resolution, c.width, c.height), c.size)
            << c.resolution << " " << c.width << "x" << c.height;
    }
}

TEST(RegionCapture, NewSizeReplacesTheTarget)
{
    RegionCapture capture;
    const int first = capture.TargetGeneration();
    capture.SetPlaneExtents(297, 210);
    EXPECT_EQ(capture.Target().width, 512);
    EXPECT_EQ(capture.Target().height, 362);
    // The generation goes up by one per replaced target and stays put while the size is unchanged,
    // so it is compared with its starting value, not with a fixed number.
    EXPECT_EQ(capture.TargetGeneration(), first + 1);
    capture.SetPlaneExtents(594, 420); // same shape, same size: kept
    EXPECT_EQ(capture.TargetGeneration(), first + 1);
    // The extents set earlier still hold, so only the scale changes: 256 * 210 / 297 = 181.01,
    // kept as 181.
    capture.SetResolution(256);
    EXPECT_EQ(capture.Target().height, 181);
    EXPECT_EQ(capture.TargetGeneration(), first + 2);
}

TEST(RegionCapture, BackCameraSwitchesFollowTheScreen)
{
    struct Case {
        ScreenOrientation orientation;
        OrientationSwitches switches;
    };
    const Case cases[] = {
        {ScreenOrientation::LandscapeRight, {true, false, false}},
        {ScreenOrientation::LandscapeLeft, {false, true, false}},
        {ScreenOrientation::Portrait, {true, true, true}},
        {ScreenOrientation::PortraitUpsideDown, {false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackCameraSwitches(c.orientation), c.switches) << int(c.orientation);
}

// A square camera image in four colours, one per quadrant.
RgbaBuffer Quadrants()
{
    // Red and green overlap at the top left, so the quadrants read as (red, green) pairs: (1, 1)
    // top left, (0, 1) top right, (1, 0) bottom left, (0, 0) bottom right. No pair repeats, so one
    // pixel tells which quadrant was sampled.
    RgbaBuffer image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t(y) * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0;  // red on the left
            p[1] = y < 32 ? 255 : 0;  // green at the top
            p[2] = 0;
            p[3] = 255;
        }
    }
    return image;
}

std::pair<bool, bool> RedGreenAt(const RgbaBuffer& image, int x, int y)
{
    const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
    return {p[0] > 128, p[1] > 128};
}

TEST(RegionCapture, SwitchesActOnTheSamplingCoordinatesInOrder)
{
    struct Case {
        OrientationSwitches switches;
        // What the capture's top-left and top-right corners show: (red, green).
        std::pair<bool, bool> topLeft, topRight;
    };
    const Case cases[] = {
        {{false, false, false}, {true, true}, {false, true}},
        {{true, false, false}, {false, true}, {true, true}},
        {{false, true, false}, {true, false}, {false, false}},
        // The quarter turn swaps u and v: the top-right corner samples the
        // camera's bottom left.
        {{false, false, true}, {true, true}, {true, false}},
        // Mirrored first, then swapped: top left (0, 0) -> (1, 0) -> (0, 1),
        // top right (1, 0) -> (0, 0) -> (0, 0).
        {{true, false, true}, {true, false}, {true, true}},
    };
    const RgbaBuffer camera = Quadrants();
    const PageOutline whole = {Point2{0, 0}, Point2{64, 0}, Point2{64, 64}, Point2{0, 64}};
    for (const auto& c : cases) {
        RegionCapture capture(32);
        capture.SetSwitches(c.switches);
        capture.Update(camera, whole);
        // The 64-pixel camera shrinks to 32, so x = 2 samples near camera x 5 and x = 29 near 59,
        // both far from the colour edge at 32, where blending could change the answer.
        EXPECT_EQ(RedGreenAt(capture.Target(), 2, 2), c.topLeft) << int(&c - cases);
        EXPECT_EQ(RedGreenAt(capture.Target(), 29, 2), c.topRight);
    }
}

TEST(RegionCapture, BoundsSignalsComeOncePerChange)
{
    RegionCapture capture(64);
    std::string signals;
    capture.OutOfBounds.Add(&signals, [&] { signals += "out "; });
    capture.BackInBounds.Add(&signals, [&] { signals += "in "; });
    const RgbaBuffer camera(100, 80);
    PageOutline inside = {Point2{10, 10}, Point2{90, 10}, Point2{90, 70}, Point2{10, 70}};
    PageOutline oneCornerOut = inside;
    // The frame is 100 wide, so x = 101 puts a single corner outside, which is enough for the
    // whole outline to count as out.
    oneCornerOut[2] = {101, 70};
    PageOutline aboveTop = inside;
    aboveTop[0] = {10, -1};
    for (const PageOutline* outline : {&inside, &inside, &oneCornerOut, &oneCornerOut, &aboveTop, &inside, &inside, &aboveTop})
        capture.Update(camera, *outline);
    // Eight updates give three signals: the first two outlines are inside and raise nothing, and
    // going from one outside outline to another adds nothing. Only a crossing reports.
    EXPECT_EQ(signals, "out in out ");
    EXPECT_TRUE(capture.IsOutOfBounds());
    // A degenerate outline still counts for the bounds, and draws nothing.
    capture.Update(camera, {Point2{5, 5}, Point2{5, 5}, Point2{5, 5}, Point2{5, 5}});
    EXPECT_EQ(signals, "out in out in ");
}

double Psnr(const RgbaBuffer& a, const cv::Mat& b)
{
    const cv::Mat ma = vision::RgbaView(a);
    return cv::PSNR(ma, b);
}

TEST(RegionCapture, CaptureOfATiltedPageReproducesTheFlatPage)
{
    const RgbaBuffer page = ColourInPage(DrawLineArtPage(11, 840, 594), 12);
    SyntheticCamera camera(640, 480, {{page, [](int) { return std::optional(SyntheticPose{35, 20, 8, 0.65f, 0.5f, 0.5f}); }}});
    camera.SetLook({0, 0, 1, 0});
    RgbaBuffer frame;
    ASSERT_TRUE(camera.Read(frame));
    RegionCapture capture;
    capture.SetPlaneExtents(297, 210);
    capture.Update(frame, *camera.GroundTruth()[0]);
    EXPECT_FALSE(capture.IsOutOfBounds());
    cv::Mat flat;
    cv::resize(vision::RgbaView(page), flat, cv::Size(512, 362), 0, 0, cv::INTER_AREA);
    // 25 dB allows a root mean square error of about 255 / 10^(25 / 20) = 14 levels, which leaves
    // room for the page being resampled twice.
    EXPECT_GE(Psnr(capture.Target(), flat), 25.0);
}

TEST(RegionCapture, SavesTheCaptureAsPng)
{
    test::TempDir dir;
    test::LogCapture log;
    RegionCapture capture(32);
    capture.Update(Quadrants(), {Point2{0, 0}, Point2{64, 0}, Point2{64, 64}, Point2{0, 64}});
    const auto path = capture.SaveCapture(dir.Path());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.filename().string().rfind("screen_", 0), 0u);
    EXPECT_TRUE(log.Contains("write to " + path.string()));
    const cv::Mat saved = cv::imread(path.string(), cv::IMREAD_COLOR);
    ASSERT_EQ(saved.cols, 32);
    EXPECT_EQ(saved.at<cv::Vec3b>(2, 2), cv::Vec3b(0, 255, 255)) << "red and green, stored blue-green-red";
    // A folder that does not exist gives an empty path instead of a file name.
    EXPECT_TRUE(capture.SaveCapture(dir.Path() / "missing").empty());
}

} // namespace
} // namespace pagelift
