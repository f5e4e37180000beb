#pragma once

#include "engine/ar/vision/MotionBlur.h"

#include <opencv2/core.hpp>

#include <optional>

#include <vector>

namespace pagelift::vision {

// What every target's detection and tracking share of one camera frame; the
// costly parts are made on first use.
class FrameContext {
public:
    explicit FrameContext(cv::Mat gray);

    const cv::Mat& Gray() const { return gray_; }
    cv::Size Size() const { return gray_.size(); }

    // The optical-flow pyramid of the part of the gray image inside
    // `region`, which lies inside the frame; kept for the last region asked.
    const std::vector<cv::Mat>& Pyramid(const cv::Rect& region);
    // The line map of the whole frame and its half-size copy.
    const cv::Mat& Lines();
    const cv::Mat& HalfLines();
    // How the camera's motion smeared the frame.
    const MotionBlur& Blur();

    static constexpr int kFlowWindow = 21;
    static constexpr int kFlowLevels = 3;

private:
    cv::Mat gray_;
    std::vector<cv::Mat> pyramid_;
    cv::Rect pyramidRegion_;
    cv::Mat lines_;
    cv::Mat halfLines_;
    std::optional<MotionBlur> blur_;
};

} // namespace pagelift::vision
