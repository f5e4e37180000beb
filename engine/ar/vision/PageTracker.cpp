#include "engine/ar/vision/PageTracker.h"

#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/LineCheck.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/PatchSearch.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace pagelift::vision {

namespace {

constexpr int kMinPoints = 10;
constexpr double kMinLineAgreement = 0.25;
constexpr int kAnchorWindow = 15;
constexpr int kAnchorLevels = 2;
constexpr int kRoiMargin = 24;
// Sharp frames match the reference's patches at 0.9 on average, a blur of
// two pixels at under 0.8.
constexpr float kSharpPatchScore = 0.82f;
// After a frame found blurred, the periodic anchorings skip the patch search
// this many times: blur lasts, and each try would cost the search as well.
constexpr int kBlurredAnchorings = 3;

cv::Rect OutlineBounds(const Quad& outline, cv::Size frame, int margin = kRoiMargin)
{
    std::vector<cv::Point2f> points(outline.begin(), outline.end());
    cv::Rect box = cv::boundingRect(points);
    box -= cv::Point(margin, margin);
    box += cv::Size(2 * margin, 2 * margin);
    return box & cv::Rect(cv::Point(0, 0), frame);
}

cv::Matx33d Shift(cv::Point by)
{
    return cv::Matx33d(1, 0, -by.x, 0, 1, -by.y, 0, 0, 1);
}

// Blur, focus and light change how dark a frame's lines come out, and the
// alignment compares darkness as it is: a heavily blurred page's lines come
// out two to four times fainter than the reference's, and the alignment then
// slides off them. So the frame's line map is scaled until it varies as much
// as the warped reference does on the reference's lines; the cap keeps a
// frame with no lines left from being aligned on its noise.
cv::Mat MatchContrast(const cv::Mat& lines, const cv::Mat& reference)
{
    constexpr double kMinSpread = 0.5;
    constexpr double kMaxGain = 8;
    const cv::Mat onLines = reference > 0;
    cv::Scalar referenceMean, referenceSpread, linesMean, linesSpread;
    cv::meanStdDev(reference, referenceMean, referenceSpread, onLines);
    cv::meanStdDev(lines, linesMean, linesSpread, onLines);
    if (!(linesSpread[0] > kMinSpread))
        return lines;
    cv::Mat scaled;
    lines.convertTo(scaled, CV_8U, std::min(kMaxGain, referenceSpread[0] / linesSpread[0]));
    return scaled;
}

template <typename T>
void Keep(std::vector<T>& values, const std::vector<unsigned char>& keep)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (keep[i])
            values[out++] = values[i];
    }
    values.resize(out);
}

} // namespace

bool PageTracker::Start(const TargetModel& target, const cv::Matx33d& pose, FrameContext& frame)
{
    pose_ = pose;
    sinceAnchor_ = 0;
    blurredAnchorings_ = 0;
    reference_.clear();
    image_.clear();
    // A detected pose that the anchoring cannot confirm is not followed, so
    // a chance detection is never shown as a page.
    return Anchor(target, frame);
}

bool PageTracker::Track(const TargetModel& target, FrameContext& previous, FrameContext& current)
{
    if (int(image_.size()) < kMinPoints)
        return false;
    std::vector<cv::Point2f> moved;
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous.Pyramid(), current.Pyramid(), image_, moved, status, error,
                             cv::Size(FrameContext::kFlowWindow, FrameContext::kFlowWindow), FrameContext::kFlowLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03));
    std::vector<cv::Point2f> reference = reference_;
    Keep(reference, status);
    Keep(moved, status);
    if (!Fit(target, current.Size(), reference, moved, 3.0))
        return false;
    reference_ = std::move(reference);
    image_ = std::move(moved);
    // Early when the flow has lost half of the points the last anchoring
    // placed; counted against those, not against all the page's points, so
    // that a page partly out of view is not anchored again every frame.
    if (++sinceAnchor_ >= kAnchorInterval || int(image_.size()) < int(target.trackPoints.size()) / 2)
        return Reanchor(target, current);
    return true;
}

// The periodic anchoring: the flow has drifted by a pixel or so at most, so
// each point is looked for in a small patch around where the pose puts it,
// at a fixed cost per point instead of warping the whole reference.
bool PageTracker::Reanchor(const TargetModel& target, FrameContext& frame)
{
    if (blurredAnchorings_ > 0) {
        --blurredAnchorings_;
        return Anchor(target, frame);
    }
    Quad outline;
    if (!ProjectQuad(pose_, target.Corners(), outline))
        return false;
    const cv::Rect roi = OutlineBounds(outline, frame.Size(), 8);
    if (roi.width < 16 || roi.height < 16)
        return false;
    const cv::Mat lines = ComputeLineMap(frame.Gray()(roi));
    std::vector<cv::Point2f> reference = target.trackPoints, found;
    const PatchSearchResult search =
        SearchPatches(target.lineMap, target.halfLineMap, Shift(roi.tl()) * pose_, lines, reference, found);
    for (auto& p : found)
        p += cv::Point2f(roi.tl());
    // A blurred frame matches the sharp reference's patches only loosely,
    // and its flow drifts further than the search reaches; it, and a search
    // that lost many points, has the whole reference aligned again instead.
    if (search.meanScore < kSharpPatchScore) {
        blurredAnchorings_ = kBlurredAnchorings;
        return Anchor(target, frame);
    }
    if (int(found.size()) * 3 < search.candidates * 2 ||
        !Confirm(target, frame.Size(), lines, Shift(roi.tl()), reference, found))
        return Anchor(target, frame);
    return true;
}

// Re-places every reference point that the current pose puts in view, by
// aligning the reference's line map warped into the frame with the frame's
// own line map around the page. A pose that the alignment cannot confirm
// is left as it was.
bool PageTracker::Anchor(const TargetModel& target, FrameContext& frame)
{
    Quad outline;
    if (!ProjectQuad(pose_, target.Corners(), outline))
        return false;
    const cv::Rect roi = OutlineBounds(outline, frame.Size());
    if (roi.width < 16 || roi.height < 16)
        return false;
    const cv::Matx33d toRoi = Shift(roi.tl()) * pose_;
    const cv::Mat lines = ComputeLineMap(frame.Gray()(roi));
    std::vector<cv::Point2f> reference, found;
    if (!Align(target, lines, toRoi, reference, found))
        return false;
    for (auto& p : found)
        p += cv::Point2f(roi.tl());
    return Confirm(target, frame.Size(), lines, Shift(roi.tl()), reference, found);
}

// Fits the pose to the anchored points and checks it against the frame's
// lines (`toLines`: frame pixels -> `lines` pixels); a pose that fails is
// left as it was.
bool PageTracker::Confirm(const TargetModel& target, cv::Size frame, const cv::Mat& lines, const cv::Matx33d& toLines,
                          std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found)
{
    const cv::Matx33d before = pose_;
    if (!Fit(target, frame, reference, found, 2.0) ||
        LineAgreement(target.verifyMap, target.verifyScale, lines, toLines * pose_) < kMinLineAgreement) {
        pose_ = before;
        return false;
    }
    sinceAnchor_ = 0;
    reference_ = std::move(reference);
    image_ = std::move(found);
    return true;
}

bool PageTracker::Align(const TargetModel& target, const cv::Mat& lines, const cv::Matx33d& toRoi,
                        std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found) const
{
    // Outside the page the warped reference is blank, so only the page's own
    // box is drawn: the margin kept for the flow's windows costs nothing.
    Quad outline;
    if (!ProjectQuad(toRoi, target.Corners(), outline))
        return false;
    std::vector<cv::Point2f> corners(outline.begin(), outline.end());
    const cv::Rect page = (cv::boundingRect(corners) + cv::Size(2, 2)) & cv::Rect(cv::Point(0, 0), lines.size());
    cv::Mat warped(lines.size(), CV_8U, cv::Scalar(0));
    if (page.empty())
        return false;
    cv::Mat inPage = warped(page);
    cv::warpPerspective(target.lineMap, inPage, cv::Matx33d(1, 0, -page.x, 0, 1, -page.y, 0, 0, 1) * toRoi, page.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    std::vector<cv::Point2f> predicted;
    for (const auto& p : target.trackPoints) {
        const cv::Vec3d q = toRoi * cv::Vec3d(p.x, p.y, 1);
        const cv::Point2f at(float(q[0] / q[2]), float(q[1] / q[2]));
        if (at.x >= 4 && at.y >= 4 && at.x < lines.cols - 4 && at.y < lines.rows - 4) {
            reference.push_back(p);
            predicted.push_back(at);
        }
    }
    if (int(predicted.size()) < kMinPoints)
        return false;
    found = predicted;
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(warped, MatchContrast(lines, warped), predicted, found, status, error,
                             cv::Size(kAnchorWindow, kAnchorWindow), kAnchorLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    Keep(reference, status);
    Keep(found, status);
    return int(found.size()) >= kMinPoints;
}

// Fits the pose to the points, drops the outliers, and checks the result.
bool PageTracker::Fit(const TargetModel& target, cv::Size frame, std::vector<cv::Point2f>& reference,
                      std::vector<cv::Point2f>& image, double threshold)
{
    if (int(reference.size()) < kMinPoints)
        return false;
    std::vector<unsigned char> inliers;
    const cv::Mat h = cv::findHomography(reference, image, cv::RANSAC, threshold, inliers, 500, 0.995);
    if (h.empty())
        return false;
    // Three in ten: under heavy blur the flow and the alignment place
    // a third of the points within the threshold even at the true pose.
    const int kept = cv::countNonZero(inliers);
    if (kept < kMinPoints || kept * 10 < int(reference.size()) * 3)
        return false;
    Keep(reference, inliers);
    Keep(image, inliers);
    const cv::Matx33d pose(h);
    Quad outline;
    if (!ProjectQuad(pose, target.Corners(), outline) || !PlausibleOutline(outline, frame))
        return false;
    pose_ = pose;
    return true;
}

} // namespace pagelift::vision
