#include "engine/ar/vision/SmearedPoseRefiner.h"

#include "engine/ar/vision/Geometry.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace pagelift::vision {

namespace {

constexpr int kMargin = 12;
constexpr int kWindow = 15;
constexpr int kLevels = 2;
constexpr int kMinPoints = 10;
// In pixels of the full frame.
constexpr double kInlierPixels = 3;

cv::Matx33d Scale(double s)
{
    return cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1);
}

// The frame's lines scaled to vary as much as the drawn reference's: the
// flow compares darkness as it is.
cv::Mat LikeContrast(const cv::Mat& lines, const cv::Mat& drawn)
{
    constexpr double kMaxGain = 8;
    cv::Scalar linesMean, linesSpread, drawnMean, drawnSpread;
    cv::meanStdDev(lines, linesMean, linesSpread);
    cv::meanStdDev(drawn, drawnMean, drawnSpread);
    if (!(linesSpread[0] > 0.5))
        return lines;
    cv::Mat scaled;
    lines.convertTo(scaled, CV_8U, std::min(kMaxGain, drawnSpread[0] / linesSpread[0]));
    return scaled;
}

// The frame at one of two sizes: its line map, the reference's at the same
// scale, and the factor from the frame's pixels.
struct Level {
    const cv::Mat& lines;
    const cv::Mat& reference;
    double scale;
};

// One round: draw, smear, align the points, fit. False when the fit fails.
bool Round(const Level& level, const MotionBlur& blur, const TargetModel& target, cv::Matx33d& pose)
{
    const cv::Matx33d scaled = Scale(level.scale) * pose;
    Quad outline;
    if (!ProjectQuad(scaled, target.Corners(), outline))
        return false;
    std::vector<cv::Point2f> corners(outline.begin(), outline.end());
    const int margin = int(std::ceil(kMargin + blur.length * level.scale / 2));
    const cv::Rect box = cv::boundingRect(corners);
    const cv::Rect roi = cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
                         cv::Rect(cv::Point(0, 0), level.lines.size());
    if (roi.width < 2 * kWindow || roi.height < 2 * kWindow)
        return false;
    const cv::Matx33d toRoi = cv::Matx33d(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1) * scaled;
    const double referenceScale = double(level.reference.cols) / target.size.width;
    cv::Mat drawn;
    cv::warpPerspective(level.reference, drawn, toRoi * Scale(1 / referenceScale), roi.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    drawn = Smear(drawn, {float(blur.length * level.scale), blur.degrees});
    std::vector<cv::Point2f> reference, predicted;
    PointsInView(toRoi, target.trackPoints, roi.size(), float(kWindow / 2), reference, predicted);
    if (int(predicted.size()) < kMinPoints)
        return false;
    std::vector<cv::Point2f> found = predicted;
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(drawn, LikeContrast(level.lines(roi), drawn), predicted, found, status, error,
                             cv::Size(kWindow, kWindow), kLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<cv::Point2f> from, to;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (status[i]) {
            from.push_back(reference[i]);
            to.push_back((found[i] + cv::Point2f(roi.tl())) * float(1 / level.scale));
        }
    }
    if (int(from.size()) < kMinPoints)
        return false;
    std::vector<unsigned char> inliers;
    const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, kInlierPixels, inliers, 500, 0.995);
    const int kept = h.empty() ? 0 : cv::countNonZero(inliers);
    if (kept < kMinPoints || kept * 10 < int(from.size()) * 3)
        return false;
    pose = cv::Matx33d(h);
    return true;
}

} // namespace

cv::Matx33d RefineOnSmearedFrame(FrameContext& frame, const TargetModel& target, const cv::Matx33d& pose)
{
    // First on the half-size frame, where the smear is half as long and
    // costs a quarter as much to draw, and the flow reaches twice as far;
    // then on the frame itself, for the last pixels.
    const Level levels[] = {{frame.HalfLines(), target.halfLineMap, 0.5}, {frame.Lines(), target.lineMap, 1}};
    cv::Matx33d refined = pose;
    for (const Level& level : levels) {
        if (!Round(level, frame.Blur(), target, refined))
            break;
    }
    return refined;
}

} // namespace pagelift::vision
