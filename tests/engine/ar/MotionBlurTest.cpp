#include "engine/ar/vision/MotionBlur.h"

#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/RgbaView.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace pagelift::vision {
namespace {

// A coloured page over the camera's cluttered background, as a gray frame.
cv::Mat Frame(const SyntheticLook& look)
{
    static const RgbaBuffer page = ColourInPage(DrawLineArtPage(12, 840, 594), 5);
    SyntheticCamera camera(640, 480, {{page, [](int) { return std::optional(SyntheticPose{20, 30, 10, 0.6f, 0.5f, 0.5f}); }}}, 3);
    camera.SetLook(look);
    RgbaBuffer frame;
    camera.Read(frame);
    return GrayFromRgba(RgbaView(frame));
}

// Apart by how much, as directions (0 and 180 are the same).
double DirectionsApart(double a, double b)
{
    const double apart = std::fmod(std::fabs(a - b), 180.0);
    return std::min(apart, 180 - apart);
}

TEST(MotionBlur, FindsTheLengthAndDirectionOfASmear)
{
    const struct {
        float length, degrees;
    } smears[] = {{10, 0}, {15, 0}, {15, 45}, {15, 90}, {15, 135}, {20, 160}};
    for (const auto& smear : smears) {
        SyntheticLook look;
        look.motionBlurLength = smear.length;
        look.motionBlurDegrees = smear.degrees;
        const MotionBlur blur = EstimateMotionBlur(Frame(look));
        EXPECT_TRUE(blur.Smeared()) << smear.length << " px at " << smear.degrees << "°";
        EXPECT_NEAR(blur.length, smear.length, 2.5) << smear.length << " px at " << smear.degrees << "°";
        EXPECT_LT(DirectionsApart(blur.degrees, smear.degrees), 12) << smear.length << " px at " << smear.degrees << "°";
    }
}

// An even blur widens the lines in every direction alike: no smear, however
// heavy, and none in a sharp frame, a flat one or one too small to tell.
TEST(MotionBlur, FindsNoSmearInSharpEvenlyBlurredOrFlatFrames)
{
    for (float sigma : {0.f, 1.5f, 3.f, 4.f})
        EXPECT_FALSE(EstimateMotionBlur(Frame({sigma, 2, 1, 0})).Smeared()) << "sigma " << sigma;
    EXPECT_FALSE(EstimateMotionBlur(cv::Mat(480, 640, CV_8U, cv::Scalar(128))).Smeared());
    EXPECT_FALSE(EstimateMotionBlur(Frame({.motionBlurLength = 15})(cv::Rect(0, 0, 360, 360))).Smeared());
    EXPECT_FALSE(EstimateMotionBlur(cv::Mat()).Smeared());
}

TEST(MotionBlur, KernelSmearsEvenlyAlongItsLine)
{
    const cv::Mat rows = MotionKernel(5, 0);
    ASSERT_EQ(rows.size(), cv::Size(5, 1));
    EXPECT_NEAR(cv::sum(rows)[0], 1, 1e-5);
    for (int x = 0; x < 5; ++x)
        EXPECT_NEAR(rows.at<float>(0, x), 0.2, 0.03);
    EXPECT_EQ(MotionKernel(5, 90).size(), cv::Size(1, 5));
    // Smeared along a diagonal, a dot spreads evenly either side of where it
    // was.
    cv::Mat dot(31, 31, CV_32F, cv::Scalar(0)), smeared;
    dot.at<float>(15, 15) = 1;
    cv::filter2D(dot, smeared, -1, MotionKernel(12, 30));
    const cv::Moments m = cv::moments(smeared);
    EXPECT_NEAR(m.m10 / m.m00, 15, 0.05);
    EXPECT_NEAR(m.m01 / m.m00, 15, 0.05);
}

// The turned smear draws what the square kernel draws, away from the edges
// (where the kernel's filter reflects the image and the turn sees black).
TEST(MotionBlur, SmearDrawsWhatTheKernelDraws)
{
    const RgbaBuffer page = DrawLineArtPage(4, 420, 297);
    const cv::Mat lines = ComputeLineMap(GrayFromRgba(RgbaView(page)));
    const cv::Rect inside(20, 20, lines.cols - 40, lines.rows - 40);
    for (const float degrees : {0.f, 30.f, 90.f, 135.f}) {
        MotionBlur blur;
        blur.length = 13;
        blur.degrees = degrees;
        cv::Mat kernelled;
        cv::filter2D(lines, kernelled, -1, MotionKernel(blur.length, blur.degrees));
        const cv::Mat smeared = Smear(lines, blur);
        ASSERT_EQ(smeared.size(), lines.size());
        ASSERT_EQ(smeared.type(), lines.type());
        cv::Mat apart;
        cv::absdiff(smeared(inside), kernelled(inside), apart);
        EXPECT_LT(cv::mean(apart)[0], 1.0) << degrees << "°";
        EXPECT_GT(cv::norm(smeared(inside), lines(inside), cv::NORM_L1) / inside.area(), 3.0) << degrees << "°";
    }
}

} // namespace
} // namespace pagelift::vision
