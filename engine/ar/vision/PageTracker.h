#pragma once

#include "engine/ar/vision/FrameContext.h"
#include "engine/ar/vision/TargetModel.h"

namespace pagelift::vision {

// Follows one found page from frame to frame. Points of the page's line
// structure are carried by pyramidal optical flow and the pose is fitted to
// them with fixed reference positions; every few frames, and right after a
// detection, the points are placed again by aligning the reference itself
// with the frame's lines, so small errors do not add up over a long run.
// After a detection the whole reference, warped by the pose, is aligned;
// the periodic anchorings look for each point in a small patch around where
// the pose puts it, and fall back to the whole reference on a blurred frame.
class PageTracker {
public:
    static constexpr int kAnchorInterval = 4;

    // Starts from a detected pose; false if the anchoring finds no page.
    bool Start(const TargetModel& target, const cv::Matx33d& pose, FrameContext& frame);

    // Moves on from `previous` to `current`; false when the page is lost.
    bool Track(const TargetModel& target, FrameContext& previous, FrameContext& current);

    const cv::Matx33d& Pose() const { return pose_; }

private:
    bool Anchor(const TargetModel& target, FrameContext& frame);
    bool Reanchor(const TargetModel& target, FrameContext& frame);
    bool Confirm(const TargetModel& target, cv::Size frame, const cv::Mat& lines, const cv::Matx33d& toLines,
                 std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found);
    bool Align(const TargetModel& target, const cv::Mat& lines, const cv::Matx33d& toRoi,
               std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found) const;
    bool Fit(const TargetModel& target, cv::Size frame, std::vector<cv::Point2f>& reference,
             std::vector<cv::Point2f>& image, double threshold);

    cv::Matx33d pose_;
    std::vector<cv::Point2f> reference_; // fixed reference position of each point
    std::vector<cv::Point2f> image_;     // where each point is in the last frame
    int sinceAnchor_ = 0;
    int blurredAnchorings_ = 0; // periodic anchorings left that skip the patch search
};

} // namespace pagelift::vision
