#include "engine/ar/vision/LineCheck.h"

#include <opencv2/imgproc.hpp>

namespace pagelift::vision {

namespace {

constexpr int kVerifyLongSide = 96;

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
    cv::Mat fineValid, valid;
    cv::warpPerspective(cv::Mat(frameLines.size(), CV_8U, cv::Scalar(255)), fineValid, toFrame, twice,
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::resize(fineValid, valid, verifyMap.size(), 0, 0, cv::INTER_NEAREST);
    if (cv::countNonZero(valid) * 5 < int(valid.total()))
        return 0;
    cv::GaussianBlur(pulled, pulled, cv::Size(3, 3), 0.8);
    cv::Scalar meanA, devA, meanB, devB;
    cv::meanStdDev(pulled, meanA, devA, valid);
    cv::meanStdDev(verifyMap, meanB, devB, valid);
    if (devA[0] < 1e-3 || devB[0] < 1e-3)
        return 0;
    cv::Mat a, b;
    pulled.convertTo(a, CV_32F, 1.0, -meanA[0]);
    verifyMap.convertTo(b, CV_32F, 1.0, -meanB[0]);
    cv::Mat weight;
    valid.convertTo(weight, CV_32F, 1.0 / 255);
    const double dot = cv::sum(a.mul(b).mul(weight))[0];
    return dot / (double(cv::countNonZero(valid)) * devA[0] * devB[0]);
}

} // namespace pagelift::vision
