/*
 * Holds one gray frame and computes its pyramid, line maps and blur estimate on request, handing
 * out references to its own members that later calls reuse.
 */
#include "engine/ar/vision/FrameContext.h"

#include "engine/ar/vision/LineMap.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace pagelift::vision {

FrameContext::FrameContext(cv::Mat gray) : gray_(std::move(gray)) {}

const std::vector<cv::Mat>& FrameContext::Pyramid(const cv::Rect& region)
{
    // A new region refills the same vector, so a reference from an earlier call then shows the new
    // region's levels.
    if (pyramid_.empty() || region != pyramidRegion_) {
        cv::buildOpticalFlowPyramid(gray_(region), pyramid_, cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, false);
        pyramidRegion_ = region;
    }
    return pyramid_;
}

const cv::Mat& FrameContext::Lines()
{
    if (lines_.empty())
        lines_ = ComputeLineMap(gray_);
    return lines_;
}

const cv::Mat& FrameContext::HalfLines()
{
    if (halfLines_.empty())
        cv::pyrDown(Lines(), halfLines_);
    return halfLines_;
}

const MotionBlur& FrameContext::Blur()
{
    if (!blur_)
        blur_ = EstimateMotionBlur(gray_);
    return *blur_;
}

} // namespace pagelift::vision
