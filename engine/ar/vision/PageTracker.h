#pragma once

#include "engine/ar/vision/BlurredAlignment.h"
#include "engine/ar/vision/FrameContext.h"
#include "engine/ar/vision/PatchSearch.h"
#include "engine/ar/vision/TargetModel.h"

#include <optional>

namespace pagelift::vision {

// Follows one found page from frame to frame. Points of the page's line
// structure are carried by pyramidal optical flow and the pose is fitted to
// them with fixed reference positions; every few frames, and right after a
// detection, the points are placed again by aligning the reference itself
// with the frame's lines, so small errors do not add up over a long run.
// After a detection the whole reference, warped by the pose, is aligned;
// the periodic anchorings look for each point in a small patch around where
// the pose puts it, and fall back to the whole reference on an evenly
// blurred frame. A smeared frame has its patches smeared alike, by the
// smear found on the frame when it first matched loosely, followed from
// then on.
class PageTracker {
public:
    static constexpr int kAnchorInterval = 4;
    // Blurred anchorings between two measures of the blur.
    static constexpr int kMeasureEvery = 4;
    // Points on which two smears are compared.
    static constexpr int kSmearSamplePoints = 16;

    // Starts from a detected pose; false if the anchoring finds no page.
    bool Start(const TargetModel& target, const cv::Matx33d& pose, FrameContext& frame);

    // Moves on from `previous` to `current`; false when the page is lost.
    bool Track(const TargetModel& target, FrameContext& previous, FrameContext& current);

    const cv::Matx33d& Pose() const { return pose_; }
    // Whether the last Track placed the points again on the reference.
    bool Anchored() const { return anchored_; }
    // Whether the frame around the page was found smeared. A short smear
    // blurs about as an even blur does, and is followed as one.
    bool Smeared() const { return smear_.Smeared(); }

private:
    bool AnchorWhereTheMotionLeads(const TargetModel& target, FrameContext& current);
    bool FlowAndAnchor(const TargetModel& target, FrameContext& previous, FrameContext& current);
    bool Anchor(const TargetModel& target, FrameContext& frame);
    bool AnchorWhole(const TargetModel& target, FrameContext& frame);
    bool AnchorBlurred(const TargetModel& target, FrameContext& frame);
    void MeasureEvenBlur(const TargetModel& target, FrameContext& frame);
    bool Reanchor(const TargetModel& target, FrameContext& frame);
    bool PatchAnchor(const TargetModel& target, FrameContext& frame, bool starting);
    bool LooseButSharp(const TargetModel& target, FrameContext& frame, float score);
    void KeepAcrossSmear(const cv::Matx33d& toLines, const std::vector<cv::Point2f>& reference,
                         std::vector<cv::Point2f>& found) const;
    std::vector<std::size_t> SmearSample(const TargetModel& target) const;
    void FollowSmear(const TargetModel& target, const cv::Mat& lines, const cv::Matx33d& toLines,
                     const PatchSearchResult& search);
    void CompareSmear(const TargetModel& target);
    double RequiredAgreement(std::size_t held, std::size_t offered) const;
    bool Confirm(const TargetModel& target, cv::Size frame, const cv::Mat& lines, const cv::Matx33d& toLines,
                 std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found);
    bool Align(const TargetModel& target, const cv::Mat& lines, const cv::Matx33d& toRoi,
               std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found) const;
    bool Fit(const TargetModel& target, cv::Size frame, std::vector<cv::Point2f>& reference,
             std::vector<cv::Point2f>& image, double threshold);

    cv::Matx33d pose_;
    std::optional<cv::Matx33d> lastPose_; // in the frame before
    std::vector<cv::Point2f> reference_; // fixed reference position of each point
    std::vector<cv::Point2f> image_;     // where each point is in the last frame
    int sinceAnchor_ = 0;
    int placed_ = 0;     // points the last anchoring placed
    bool anchored_ = false;
    bool starting_ = false; // anchoring a page just found, in Start
    MotionBlur smear_;   // the frame's smear, as last found: it lasts
    int smearTurn_ = 0;  // which smear next to it is tried next
    // A smear next to the one followed, to be compared on the next frame on
    // the last anchoring's lines, with how well the one followed did there.
    struct SmearComparison {
        MotionBlur other;
        cv::Mat lines;
        cv::Matx33d toLines;
        float followed = 0;
    };
    std::optional<SmearComparison> smearComparison_;
    int blurredAnchorings_ = 0; // periodic anchorings left that skip the patch search
    bool evenlyBlurred_ = false; // the last patch search found the frame blurred, not smeared
    // That blur's sigma in half-size pixels, as last found; or not yet
    // found, or found to be none.
    static constexpr double kBlurUnknown = 0;
    static constexpr double kFoundSharp = -1;
    double evenBlur_ = kBlurUnknown;
    int sinceMeasured_ = 0; // blurred anchorings since the blur was measured
    float looseScore_ = 0;  // how well the last page kept as loose but sharp matched
};

} // namespace pagelift::vision
