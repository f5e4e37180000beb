#include "engine/ar/vision/LineCheck.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>

namespace pagelift::vision {

namespace {

constexpr int kVerifyLongSide = 96;

// Which verify-map pixels see the frame: those whose first sample at twice
// the size, taken by nearest neighbour as the warp does, lands inside it.
cv::Mat InView(const cv::Matx33d& toFrame, cv::Size frame, cv::Size verify)
{
    cv::Mat valid(verify, CV_8U);
    for (int y = 0; y < verify.height; ++y) {
        unsigned char* row = valid.ptr<unsigned char>(y);
        for (int x = 0; x < verify.width; ++x) {
            const cv::Vec3d q = toFrame * cv::Vec3d(2 * x, 2 * y, 1);
            const double w = q[2] ? 1 / q[2] : 0;
            const int fx = cvRound(q[0] * w), fy = cvRound(q[1] * w);
            row[x] = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height ? 255 : 0;
        }
    }
    return valid;
}

// Normalised correlation of two 8-bit images over the mask's pixels, from
// exact integer sums in one pass.
double Correlation(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask)
{
    std::int64_t n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < a.rows; ++y) {
        const unsigned char* pa = a.ptr<unsigned char>(y);
        const unsigned char* pb = b.ptr<unsigned char>(y);
        const unsigned char* m = mask.ptr<unsigned char>(y);
        for (int x = 0; x < a.cols; ++x) {
            const std::int64_t k = m[x] ? 1 : 0, va = pa[x] * k, vb = pb[x] * k;
            n += k;
            sa += va;
            sb += vb;
            saa += va * va;
            sbb += vb * vb;
            sab += va * vb;
        }
    }
    if (n == 0)
        return 0;
    const double count = double(n);
    const double varA = double(saa) - double(sa) * double(sa) / count;
    const double varB = double(sbb) - double(sb) * double(sb) / count;
    // Below a thousandth of a grey level of spread there is nothing to compare.
    constexpr double kLeastVariance = 1e-6;
    if (varA < kLeastVariance * count || varB < kLeastVariance * count)
        return 0;
    return (double(sab) - double(sa) * double(sb) / count) / std::sqrt(varA * varB);
}

} // namespace

cv::Mat MakeVerifyMap(const cv::Mat& referenceLineMap, cv::Matx33d& scale)
{
    const double s = double(kVerifyLongSide) / std::max(referenceLineMap.cols, referenceLineMap.rows);
    scale = cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1);
    cv::Mat small;
    cv::resize(referenceLineMap, small, cv::Size(), s, s, cv::INTER_AREA);
    cv::GaussianBlur(small, small, cv::Size(3, 3), 0.8);
    return small;
}

double LineAgreement(const cv::Mat& verifyMap, const cv::Matx33d& verifyScale, const cv::Mat& frameLines,
                     const cv::Matx33d& toLines)
{
    // Pulled back at twice the size and then shrunk, so thin lines of a page
    // seen large are not lost between the samples.
    const cv::Matx33d toFrame = toLines * verifyScale.inv() * cv::Matx33d(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1);
    const cv::Size twice(verifyMap.cols * 2, verifyMap.rows * 2);
    cv::Mat fine, pulled;
    cv::warpPerspective(frameLines, fine, toFrame, twice, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    cv::resize(fine, pulled, verifyMap.size(), 0, 0, cv::INTER_AREA);
    const cv::Mat valid = InView(toFrame, frameLines.size(), verifyMap.size());
    if (cv::countNonZero(valid) * 5 < int(valid.total()))
        return 0;
    cv::GaussianBlur(pulled, pulled, cv::Size(3, 3), 0.8);
    return Correlation(pulled, verifyMap, valid);
}

} // namespace pagelift::vision
