#pragma once

#include "ar/vision/Features.h"
#include "ar/vision/FrameContext.h"
#include "ar/vision/TargetModel.h"

#include <optional>

namespace pagelift::vision {

// Finds a target in a frame from scratch: match the frame's features with the
// target's, fit a homography robustly, and accept it only if it has enough
// inliers, a plausible outline and the frame's lines agree with the page's.
class Detector {
public:
    static constexpr int kMinInliers = 10;
    static constexpr double kMinLineAgreement = 0.45;

    std::optional<cv::Matx33d> Detect(FrameContext& frame, const FrameFeatures& features, const TargetModel& target) const;
};

} // namespace pagelift::vision
