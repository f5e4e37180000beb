#include "engine/ar/vision/LineMap.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pagelift::vision {
namespace {

// Every pair of 8-bit greys, the white down the rows and the grey across,
// on whole rows of vectors and on a narrower view that ends part-way
// through one.
TEST(LineMap, RelativeDarknessIsTheRoundedRatioForEveryPairOfGreys)
{
    cv::Mat white(256, 256, CV_8U), grey(256, 256, CV_8U);
    for (int w = 0; w < 256; ++w) {
        for (int g = 0; g < 256; ++g) {
            white.at<std::uint8_t>(w, g) = std::uint8_t(w);
            grey.at<std::uint8_t>(w, g) = std::uint8_t(g);
        }
    }
    const cv::Rect views[] = {{0, 0, 256, 256}, {3, 0, 250, 256}};
    for (const cv::Rect& view : views) {
        const cv::Mat darkness = RelativeDarkness(white(view), grey(view));
        int wrong = 0;
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) {
                const int w = y, g = view.x + x;
                const double expected = std::nearbyint(255.0 * std::max(w - g, 0) / (w + 8));
                wrong += darkness.at<std::uint8_t>(y, x) != std::min(expected, 255.0);
            }
        }
        EXPECT_EQ(wrong, 0) << "view from column " << view.x;
    }
}

// The line map's own 3x3 blur is OpenCV's: on a whole frame and on views of
// it, which see the frame's pixels past their edges, touching the frame's
// edges or not, down to a single pixel.
TEST(LineMap, IsOpenCVsBlurClosedAndRelativeOnEveryView)
{
    cv::Mat frame(120, 160, CV_8U);
    cv::randu(frame, 0, 256);
    const cv::Rect views[] = {{0, 0, 160, 120}, {7, 5, 141, 97}, {0, 0, 33, 21}, {127, 99, 33, 21},
                              {5, 0, 1, 120},   {0, 7, 160, 1},  {1, 1, 2, 2},   {159, 119, 1, 1}};
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7));
    for (const cv::Rect& view : views) {
        cv::Mat smooth, local;
        cv::blur(frame(view), smooth, cv::Size(3, 3));
        cv::morphologyEx(smooth, local, cv::MORPH_CLOSE, kernel);
        EXPECT_EQ(cv::countNonZero(ComputeLineMap(frame(view)) != RelativeDarkness(local, smooth)), 0)
            << "view " << view;
    }
}

TEST(LineMap, RefusesWhatIsNotAnEightBitGreyImage)
{
    EXPECT_THROW(ComputeLineMap(cv::Mat()), cv::Exception);
    EXPECT_THROW(ComputeLineMap(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(0))), cv::Exception);
    EXPECT_THROW(RelativeDarkness(cv::Mat(8, 8, CV_8U), cv::Mat(8, 9, CV_8U)), cv::Exception);
}

} // namespace
} // namespace pagelift::vision
