#include "engine/ar/vision/Detector.h"

#include "engine/ar/vision/Correspondence.h"
#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/HammingMatcher.h"
#include "engine/ar/vision/LineCheck.h"
#include "engine/ar/vision/SmearedPoseRefiner.h"

#include <opencv2/calib3d.hpp>

namespace pagelift::vision {

namespace {

// Looser than the usual 0.8: the filter on the features' turn removes most
// chance matches afterwards, and a blurred page's true matches are seldom
// clearly better than their second best.
constexpr float kRatio = 0.95f;

// Lowe's ratio test, except that a second best from the same place of the
// page (the same corner learnt in another view) does not count against the
// best one; for the frame's first `count` features.
std::vector<Correspondence> Correspondences(const FrameFeatures& features, const std::vector<NearestTwo>& nearest,
                                            const TargetModel& target, std::size_t count)
{
    std::vector<Correspondence> found;
    for (std::size_t q = 0; q < std::min(count, nearest.size()); ++q) {
        const NearestTwo& m = nearest[q];
        if (m.best < 0 || m.bestDistance > 80)
            continue;
        const auto best = std::size_t(m.best);
        bool distinct = m.second < 0 || m.bestDistance < kRatio * m.secondDistance;
        if (!distinct)
            distinct = cv::norm(target.keypoints[best] - target.keypoints[std::size_t(m.second)]) < 4.0f;
        if (distinct)
            found.push_back({target.keypoints[best], features.keypoints[q].pt,
                             TurnBetween(features.keypoints[q].angle, target.angles[best])});
    }
    return found;
}

bool PlausiblePose(const cv::Matx33d& homography, const TargetModel& target, cv::Size frame)
{
    Quad outline;
    return ProjectQuad(homography, target.Corners(), outline) && PlausibleOutline(outline, frame);
}

} // namespace

std::optional<cv::Matx33d> Detector::Detect(FrameContext& frame, const FrameFeatures& features,
                                            const TargetModel& target) const
{
    if (features.descriptors.empty() || target.descriptors.empty())
        return std::nullopt;
    const std::vector<NearestTwo> nearest = MatchNearestTwo(features.descriptors, target.descriptors);
    const std::size_t all = nearest.size();
    auto pose = Fit(frame, Correspondences(features, nearest, target, features.first), target);
    if (!pose && features.first < all)
        pose = Fit(frame, Correspondences(features, nearest, target, all), target);
    return pose;
}

std::optional<cv::Matx33d> Detector::Fit(FrameContext& frame, std::vector<Correspondence> found,
                                         const TargetModel& target) const
{
    // Most chance matches turned otherwise than the page's features: without
    // them the fit finds a steep page more often, and gives up sooner on a
    // frame without one.
    const std::vector<Correspondence> matches =
        KeepCommonTurn(std::move(found), kTurnPeakDegrees, kTurnWindowDegrees);
    if (int(matches.size()) < kMinInliers)
        return std::nullopt;
    std::vector<cv::Point2f> from, to;
    for (const Correspondence& c : matches) {
        from.push_back(c.reference);
        to.push_back(c.frame);
    }
    // A frame without the page still leaves ten or more chance matches in
    // the window often enough, and the fit then runs to its last iteration:
    // 2000 of them cost half of 5000 and find the pages as often.
    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(from, to, cv::USAC_MAGSAC, 4.0, mask, 2000, 0.999);
    if (h.empty() || cv::countNonZero(mask) < kMinInliers)
        return std::nullopt;
    cv::Matx33d homography(h);
    if (!PlausiblePose(homography, target, frame.Size()))
        return std::nullopt;
    if (frame.Blur().Smeared()) {
        homography = RefineOnSmearedFrame(frame, target, homography);
        if (!PlausiblePose(homography, target, frame.Size()))
            return std::nullopt;
    }
    if (LineAgreement(target.verifyMap, target.verifyScale, frame.HalfLines(),
                      cv::Matx33d(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1) * homography) < kMinLineAgreement)
        return std::nullopt;
    return homography;
}

} // namespace pagelift::vision
