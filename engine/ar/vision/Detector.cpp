#include "ar/vision/Detector.h"

#include "ar/vision/Geometry.h"
#include "ar/vision/LineCheck.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

namespace pagelift::vision {

namespace {

constexpr float kRatio = 0.9f;

// Lowe's ratio test, except that a second best from the same place of the
// page (the same corner learnt in another view) does not count against the
// best one.
void Correspondences(const FrameFeatures& features, const TargetModel& target, std::vector<cv::Point2f>& from,
                     std::vector<cv::Point2f>& to)
{
    if (features.descriptors.empty() || target.descriptors.empty())
        return;
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> knn;
    matcher.knnMatch(features.descriptors, target.descriptors, knn, 2);
    for (const auto& m : knn) {
        if (m.empty() || m[0].distance > 80)
            continue;
        const cv::Point2f best = target.keypoints[m[0].trainIdx];
        bool distinct = m.size() < 2 || m[0].distance < kRatio * m[1].distance;
        if (!distinct) {
            const cv::Point2f other = target.keypoints[m[1].trainIdx];
            distinct = cv::norm(best - other) < 4.0f;
        }
        if (distinct) {
            from.push_back(best);
            to.push_back(features.keypoints[m[0].queryIdx].pt);
        }
    }
}

} // namespace

std::optional<cv::Matx33d> Detector::Detect(FrameContext& frame, const FrameFeatures& features,
                                            const TargetModel& target) const
{
    std::vector<cv::Point2f> from, to;
    Correspondences(features, target, from, to);
    if (int(from.size()) < kMinInliers)
        return std::nullopt;
    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(from, to, cv::USAC_MAGSAC, 4.0, mask, 5000, 0.999);
    if (h.empty() || cv::countNonZero(mask) < kMinInliers)
        return std::nullopt;
    const cv::Matx33d homography(h);
    Quad outline;
    if (!ProjectQuad(homography, target.Corners(), outline) || !PlausibleOutline(outline, frame.Size()))
        return std::nullopt;
    if (LineAgreement(target.verifyMap, target.verifyScale, frame.HalfLines(),
                      cv::Matx33d(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1) * homography) < kMinLineAgreement)
        return std::nullopt;
    return homography;
}

} // namespace pagelift::vision
