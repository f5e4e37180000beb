#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/vision/RgbaView.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace pagelift {
namespace {

// Sum of squared differences between neighbours along the rows and down the
// columns of a frame's gray.
std::pair<double, double> Sharpness(const RgbaBuffer& frame)
{
    cv::Mat gray, dx, dy;
    cv::cvtColor(vision::RgbaView(frame), gray, cv::COLOR_RGBA2GRAY);
    cv::Sobel(gray, dx, CV_32F, 1, 0);
    cv::Sobel(gray, dy, CV_32F, 0, 1);
    return {cv::norm(dx), cv::norm(dy)};
}

// Motion blur smears along its direction only, and leaves the page where it
// was.
TEST(SyntheticCamera, MotionBlurSmearsAlongItsDirection)
{
    const RgbaBuffer page = ColourInPage(DrawLineArtPage(8, 840, 594), 3);
    const auto shoot = [&](float length, float degrees) {
        SyntheticCamera camera(640, 480, {{page, [](int) { return std::optional(SyntheticPose{10, 0, 0, 0.7f, 0.5f, 0.5f}); }}}, 4);
        SyntheticLook look{0, 0, 1, 0};
        look.motionBlurLength = length;
        look.motionBlurDegrees = degrees;
        camera.SetLook(look);
        RgbaBuffer frame;
        camera.Read(frame);
        return std::pair(Sharpness(frame), *camera.GroundTruth()[0]);
    };
    const auto [sharp, truth] = shoot(0, 0);
    const auto [alongRows, rowsTruth] = shoot(15, 0);
    const auto [downColumns, columnsTruth] = shoot(15, 90);
    EXPECT_LT(alongRows.first, sharp.first * 0.5);
    EXPECT_GT(alongRows.second, sharp.second * 0.7);
    EXPECT_LT(downColumns.second, sharp.second * 0.5);
    EXPECT_GT(downColumns.first, sharp.first * 0.7);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rowsTruth[i].x, truth[i].x);
        EXPECT_EQ(columnsTruth[i].y, truth[i].y);
    }
}

} // namespace
} // namespace pagelift
