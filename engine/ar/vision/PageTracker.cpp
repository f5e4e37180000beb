#include "engine/ar/vision/PageTracker.h"

#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/LineCheck.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/PatchSearch.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <cmath>
#include <iterator>

namespace pagelift::vision {

namespace {

constexpr int kMinPoints = 10;
constexpr double kMinLineAgreement = 0.25;
constexpr int kAnchorWindow = 15;
constexpr int kAnchorLevels = 2;
constexpr int kRoiMargin = 24;
// Points nearer the edge than this are not anchored.
constexpr float kPointMargin = 4;
// Sharp frames match the reference's patches at 0.9 on average, a blur of
// two pixels at under 0.8.
constexpr float kSharpPatchScore = 0.82f;
// After a frame found evenly blurred, the periodic anchorings skip the patch
// search this many times: blur lasts, and each try would cost the search as
// well.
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

// Moves the points from `previous` to `current` by pyramidal optical flow,
// on the part of the frames around them only: the rest of the frame, most
// of it for a page seen small, costs the pyramids and their gradients and
// plays no part. The margin is what the flow's window sees at its coarsest
// level, and what that level's smoothing draws on, so the points are
// followed as on the whole frame; a point that moves further in one frame
// is lost, as one that leaves the frame is.
constexpr int kFlowMargin = (FrameContext::kFlowWindow / 2 + 3) << FrameContext::kFlowLevels;

void Flow(FrameContext& previous, FrameContext& current, const std::vector<cv::Point2f>& from,
          std::vector<cv::Point2f>& to, std::vector<unsigned char>& status)
{
    cv::Rect region = cv::boundingRect(from);
    region -= cv::Point(kFlowMargin, kFlowMargin);
    region += cv::Size(2 * kFlowMargin, 2 * kFlowMargin);
    region &= cv::Rect(cv::Point(0, 0), current.Size());
    const cv::Point2f corner(region.tl());
    std::vector<cv::Point2f> inRegion(from);
    for (auto& p : inRegion)
        p -= corner;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous.Pyramid(region), current.Pyramid(region), inRegion, to, status, error,
                             cv::Size(FrameContext::kFlowWindow, FrameContext::kFlowWindow), FrameContext::kFlowLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03));
    for (auto& p : to)
        p += corner;
}

} // namespace

bool PageTracker::Start(const TargetModel& target, const cv::Matx33d& pose, FrameContext& frame)
{
    pose_ = pose;
    sinceAnchor_ = 0;
    lastPose_.reset();
    smear_ = {};
    smearComparison_.reset();
    blurredAnchorings_ = 0;
    evenlyBlurred_ = false;
    evenBlur_ = kBlurUnknown;
    reference_.clear();
    image_.clear();
    // A detected pose that the anchoring cannot confirm is not followed, so
    // a chance detection is never shown as a page. The whole alignment
    // reaches further than the patch search, which then places the points
    // under the frame's blur; heavy blur can defeat the whole alignment even
    // at the true pose, and the patches, blurred alike, still find the page.
    starting_ = true;
    const bool aligned = Anchor(target, frame);
    const bool started = PatchAnchor(target, frame, true) || aligned;
    starting_ = false;
    return started;
}

bool PageTracker::Track(const TargetModel& target, FrameContext& previous, FrameContext& current)
{
    anchored_ = false;
    CompareSmear(target);
    if (int(image_.size()) < kMinPoints)
        return false;
    const cv::Matx33d last = pose_;
    const bool moved = AnchorWhereTheMotionLeads(target, current);
    lastPose_ = last;
    return moved || FlowAndAnchor(target, previous, current);
}

// A periodic anchoring places every point afresh, so the pose only has to
// come within the patch search's reach: the page's motion over the last
// frame, carried on, puts it there about as well as the flow does, at a
// fraction of the flow's cost, which is most of a tracked frame's. A frame
// the prediction does not anchor is followed by the flow after all.
bool PageTracker::AnchorWhereTheMotionLeads(const TargetModel& target, FrameContext& current)
{
    if (sinceAnchor_ + 1 < kAnchorInterval || blurredAnchorings_ > 0 || !lastPose_)
        return false;
    const cv::Matx33d before = pose_;
    pose_ = pose_ * lastPose_->inv() * pose_;
    if (PatchAnchor(target, current, false)) {
        anchored_ = true;
        return true;
    }
    pose_ = before;
    return false;
}

bool PageTracker::FlowAndAnchor(const TargetModel& target, FrameContext& previous, FrameContext& current)
{
    // A page found blurred is anchored from where it was on the last frame,
    // without the flow, which is most of an anchoring frame's cost: the
    // blurred page's alignment reaches the few pixels it moves in a frame.
    // Where that fails the flow follows the page, and the anchoring waits
    // for the next frame rather than cost this one twice.
    const bool blurredAnchoring =
        blurredAnchorings_ > 0 && evenlyBlurred_ && evenBlur_ > 0 && sinceAnchor_ + 1 >= kAnchorInterval;
    if (blurredAnchoring && Reanchor(target, current)) {
        anchored_ = true;
        return true;
    }
    std::vector<cv::Point2f> moved;
    std::vector<unsigned char> status;
    Flow(previous, current, image_, moved, status);
    std::vector<cv::Point2f> reference = reference_;
    Keep(reference, status);
    Keep(moved, status);
    if (!Fit(target, current.Size(), reference, moved, 3.0))
        return false;
    reference_ = std::move(reference);
    image_ = std::move(moved);
    // Early when the flow has lost half of the points the last anchoring
    // placed; counted against those, not against all the page's points, so
    // that a page partly out of view, or so smeared that a part of its
    // points are placed, is not anchored again every frame.
    const int placed = Smeared() ? placed_ : int(target.trackPoints.size());
    anchored_ = !blurredAnchoring && (++sinceAnchor_ >= kAnchorInterval || int(image_.size()) < placed / 2);
    // A blur due to be measured again at the next anchoring is measured on
    // this frame, which costs only the flow, rather than on the anchoring's.
    if (!anchored_ && evenlyBlurred_ && evenBlur_ != kBlurUnknown && sinceAnchor_ + 1 >= kAnchorInterval &&
        sinceMeasured_ >= kMeasureEvery)
        MeasureEvenBlur(target, current);
    return !anchored_ || Reanchor(target, current);
}

// The periodic anchoring: the flow has drifted by a pixel or so at most, so
// each point is looked for in a small patch around where the pose puts it,
// at a fixed cost per point instead of warping the whole reference. An
// evenly blurred frame, and a search that lost many points, has the whole
// reference aligned again instead.
bool PageTracker::Reanchor(const TargetModel& target, FrameContext& frame)
{
    if (blurredAnchorings_ > 0) {
        --blurredAnchorings_;
        return AnchorWhole(target, frame);
    }
    return PatchAnchor(target, frame, false) || AnchorWhole(target, frame);
}

// The whole reference aligned: with the page drawn as blurred on a frame
// the patch search found evenly blurred, and with the reference's lines
// point by point otherwise or when that fails.
bool PageTracker::AnchorWhole(const TargetModel& target, FrameContext& frame)
{
    return (evenlyBlurred_ && AnchorBlurred(target, frame)) || Anchor(target, frame);
}

// The patch search also matches loosely where a hand covers a sharp page,
// or one seen steeply; such a frame measures sharp, and its page keeps the
// points the patch search found (`LooseButSharp`).
void PageTracker::MeasureEvenBlur(const TargetModel& target, FrameContext& frame)
{
    // Sharp frames measure up to 0.7 (0.75 under a hand), a blur of 1 up
    // to 0.8, of 2 about 1, of 3 about 1.4; the page's drawing, blurred by
    // its reference's own lines already, fits best a little more blurred
    // than the frame measures. A page seen steeply has its lines thinned,
    // and a blur of 2 there measures as little as 0.8: a page found blurred
    // stays so until it measures sharp. The drawn page aligns a blur of 1
    // as closely as the point-wise alignment does, at half the cost.
    constexpr double kLeastBlur = 0.85;
    constexpr double kStillBlurred = 0.75;
    constexpr double kDrawnPerMeasured = 1.2;
    const double measured = PageBlur(target, frame.Gray(), pose_);
    evenBlur_ = measured < (evenBlur_ > 0 ? kStillBlurred : kLeastBlur) ? kFoundSharp : kDrawnPerMeasured * measured;
    sinceMeasured_ = 0;
}

// The blur is measured on the first such frame, and again every few
// anchorings; while it lasts the patch search is not tried, which would
// only match loosely again, at the cost of the search.
bool PageTracker::AnchorBlurred(const TargetModel& target, FrameContext& frame)
{
    if (evenBlur_ == kBlurUnknown || sinceMeasured_ >= kMeasureEvery)
        MeasureEvenBlur(target, frame);
    ++sinceMeasured_;
    if (evenBlur_ == kFoundSharp)
        return false;
    const std::optional<BlurredFit> fit = AlignBlurred(target, frame.Gray(), pose_, evenBlur_);
    if (!fit)
        return false;
    std::vector<cv::Point2f> reference, found;
    PointsInView(fit->pose, target.trackPoints, frame.Size(), kPointMargin, reference, found);
    if (!Confirm(target, frame.Size(), fit->lines, fit->toLines, reference, found))
        return false;
    blurredAnchorings_ = kBlurredAnchorings;
    return true;
}

// Anchors the points by the patch search, under the smear last found or none.
// A sharp search that matches only loosely means the frame may have become
// blurred, and unless the page measures sharp all the same
// (`LooseButSharp`) the frame's smear is looked at (`FrameContext::Blur`).
// Under a smear the search is repeated with the patches smeared alike; an
// even blur is left to the whole alignment, which places such a page better:
// there the colours run into the lines as much as the lines are blurred, and
// the patches, too small to see past that, come out off the page's lines. On
// a page just found (`starting`) only a smear is anchored here, the rest is
// left as the whole alignment placed it.
bool PageTracker::PatchAnchor(const TargetModel& target, FrameContext& frame, bool starting)
{
    Quad outline;
    if (!ProjectQuad(pose_, target.Corners(), outline))
        return false;
    const cv::Rect roi = OutlineBounds(outline, frame.Size(), 8);
    if (roi.width < 16 || roi.height < 16)
        return false;
    const cv::Mat lines = ComputeLineMap(frame.Gray()(roi));
    const cv::Matx33d toLines = Shift(roi.tl()) * pose_;
    std::vector<cv::Point2f> reference = target.trackPoints, found;
    PatchSearchResult search = SearchPatches(target.lineMap, target.halfLineMap, toLines, lines, reference, found, smear_);
    if (!Smeared() && search.meanScore >= kSharpPatchScore) {
        evenlyBlurred_ = false;
        evenBlur_ = kBlurUnknown;
    }
    const bool looseButSharp =
        !Smeared() && search.meanScore < kSharpPatchScore && !starting && LooseButSharp(target, frame, search.meanScore);
    if (!Smeared() && search.meanScore < kSharpPatchScore && !looseButSharp) {
        smear_ = frame.Blur();
        evenlyBlurred_ = !Smeared();
        if (!Smeared()) {
            if (!starting)
                blurredAnchorings_ = kBlurredAnchorings;
            return false;
        }
        reference = target.trackPoints;
        search = SearchPatches(target.lineMap, target.halfLineMap, toLines, lines, reference, found, smear_);
        // A page just found, that the whole alignment may have failed to
        // confirm, must match its smeared patches as closely as a sharp page
        // matches its own: a look-alike that passed the detection matches a
        // smear of some kind loosely, and its lines agree with the pose's
        // about as well as a smeared page's.
        if (starting && search.meanScore < kSharpPatchScore) {
            smear_ = {};
            return false;
        }
    } else if (Smeared()) {
        FollowSmear(target, lines, toLines, search);
    } else if (starting) {
        return false;
    }
    if (Smeared())
        KeepAcrossSmear(toLines, reference, found);
    for (auto& p : found)
        p += cv::Point2f(roi.tl());
    const bool confirmed = int(found.size()) * 3 >= search.candidates * 2 &&
                           Confirm(target, frame.Size(), lines, Shift(roi.tl()), reference, found);
    // Patches that do not hold a sharp page (a hand over much of it) leave
    // the next few anchorings to the whole alignment.
    if (looseButSharp && !confirmed)
        blurredAnchorings_ = kBlurredAnchorings;
    return confirmed;
}

// Whether a sharp search that matched loosely (`score`) found a page that
// is sharp all the same: seen steeply, a little blurred, or under a hand.
// Such a page keeps the points the search found, which the fit and the line
// check guard, at a fraction of the whole alignment's cost. Whether it is
// sharp is measured on the first such frame and again every few
// anchorings, on the plain frame before (`FlowAndAnchor`), whose next
// anchoring also looks for a smear again; and at once on a frame that
// matches clearly worse than the last one kept, as a sudden blur or smear
// makes it.
bool PageTracker::LooseButSharp(const TargetModel& target, FrameContext& frame, float score)
{
    constexpr float kScoreDrop = 0.05f;
    const bool measuredSharp = evenlyBlurred_ && evenBlur_ == kFoundSharp && sinceMeasured_ < kMeasureEvery &&
                               score >= looseScore_ - kScoreDrop;
    if (!measuredSharp || sinceMeasured_ == 0) {
        smear_ = frame.Blur();
        if (Smeared())
            return false;
    }
    evenlyBlurred_ = true;
    // A blur already measured is followed by its own alignment, which
    // measures it again when due.
    if (!measuredSharp && (evenBlur_ == kBlurUnknown || evenBlur_ == kFoundSharp))
        MeasureEvenBlur(target, frame);
    if (evenBlur_ != kFoundSharp)
        return false;
    ++sinceMeasured_;
    looseScore_ = score;
    return true;
}

// A smeared line's middle is flat along the smear, so the patch search
// places a point across the smear closely and along it hardly at all: off
// by pixels, and alike for neighbouring points, which moves the page. The
// flow, which follows the frame's colours as well as its lines, places it
// along the smear better; so there the points keep where the pose put them,
// moved only a little of the way to where the search found them, which
// takes out the flow's slow drift over many anchorings.
void PageTracker::KeepAcrossSmear(const cv::Matx33d& toLines, const std::vector<cv::Point2f>& reference,
                                  std::vector<cv::Point2f>& found) const
{
    constexpr double kAlongSmear = 0.15;
    const double a = smear_.degrees * CV_PI / 180;
    const cv::Point2d along(std::cos(a), std::sin(a));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const cv::Vec3d q = toLines * cv::Vec3d(reference[i].x, reference[i].y, 1);
        const cv::Point2d predicted(q[0] / q[2], q[1] / q[2]);
        const cv::Point2d shift = cv::Point2d(found[i]) - predicted;
        found[i] = cv::Point2f(predicted + shift - (1 - kAlongSmear) * shift.dot(along) * along);
    }
}

// Every few points of the page, for comparing smears at a small cost: their
// places among the page's points.
std::vector<std::size_t> PageTracker::SmearSample(const TargetModel& target) const
{
    std::vector<std::size_t> sample;
    const std::size_t every = std::max<std::size_t>(1, target.trackPoints.size() / kSmearSamplePoints);
    for (std::size_t i = 0; i < target.trackPoints.size(); i += every)
        sample.push_back(i);
    return sample;
}

// On every other anchoring, a smear next to the one found (a little longer,
// shorter, or turned either way), or none, is tried on a few points in turn
// and kept if it matches better: a smear that changes as the phone moves is
// followed at little cost. How well the smear found matches them is known
// from the anchoring's own `search` of every point under it; the other is
// tried on the next frame (`CompareSmear`).
void PageTracker::FollowSmear(const TargetModel& target, const cv::Mat& lines, const cv::Matx33d& toLines,
                              const PatchSearchResult& search)
{
    constexpr float kLengthStep = 1.5f;
    constexpr float kTurn = 11.25f;
    if (++smearTurn_ % 2)
        return;
    const auto turned = [&](float by) { return std::fmod(smear_.degrees + by + 180.f, 180.f); };
    const MotionBlur nearby[] = {{smear_.length - kLengthStep, smear_.degrees},
                                 {smear_.length + kLengthStep, smear_.degrees},
                                 {smear_.length, turned(-kTurn)},
                                 {smear_.length, turned(kTurn)},
                                 {}};
    const MotionBlur other = nearby[std::size_t(smearTurn_ / 2) % std::size(nearby)];
    smearComparison_ = SmearComparison{other, lines, toLines, Agreement(search, SmearSample(target))};
}

// The comparison that `FollowSmear` set up, made on the frame after the
// anchoring, which costs only the flow: the smear is next used at the next
// anchoring, and the comparison is made on the anchoring's lines all the same.
void PageTracker::CompareSmear(const TargetModel& target)
{
    if (!smearComparison_)
        return;
    const SmearComparison c = std::move(*smearComparison_);
    smearComparison_.reset();
    std::vector<cv::Point2f> points;
    for (const std::size_t i : SmearSample(target))
        points.push_back(target.trackPoints[i]);
    if (SmearAgreement(target.lineMap, target.halfLineMap, c.toLines, c.lines, points, c.other) > c.followed)
        smear_ = c.other;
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

// How well the frame's lines must agree with a pose that `held` of the
// `offered` anchored points fit. A page just found and held by under four
// in ten must agree clearly: heavy blur leaves a true page there with its
// lines agreeing at 0.55 and more, while a stranger page that passed the
// detection, sharing the border, sun and ground of a page, agrees at 0.45.
double PageTracker::RequiredAgreement(std::size_t held, std::size_t offered) const
{
    constexpr double kHeldStrongly = 0.4;
    constexpr double kClearAgreement = 0.5;
    return starting_ && double(held) < kHeldStrongly * double(offered) ? kClearAgreement : kMinLineAgreement;
}

// Fits the pose to the anchored points and checks it against the frame's
// lines (`toLines`: frame pixels -> `lines` pixels); a pose that fails is
// left as it was.
bool PageTracker::Confirm(const TargetModel& target, cv::Size frame, const cv::Mat& lines, const cv::Matx33d& toLines,
                          std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found)
{
    const cv::Matx33d before = pose_;
    const std::size_t offered = reference.size();
    if (!Fit(target, frame, reference, found, 2.0) ||
        LineAgreement(target.verifyMap, target.verifyScale, lines, toLines * pose_) <
            RequiredAgreement(reference.size(), offered)) {
        pose_ = before;
        return false;
    }
    sinceAnchor_ = 0;
    placed_ = int(found.size());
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
    PointsInView(toRoi, target.trackPoints, lines.size(), kPointMargin, reference, predicted);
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
