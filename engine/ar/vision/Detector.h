#pragma once

#include "engine/ar/vision/Correspondence.h"
#include "engine/ar/vision/Features.h"
#include "engine/ar/vision/FrameContext.h"
#include "engine/ar/vision/TargetModel.h"

#include <optional>

namespace pagelift::vision {

// Finds a target in a frame from scratch: match the frame's features with the
// target's, keep the matches that turned alike, fit a homography robustly
// (refined against the reference's lines, smeared alike, when the camera's
// motion smeared the frame), and accept it only if it has enough inliers, a
// plausible outline and the frame's lines agree with the page's.
class Detector {
public:
    static constexpr int kMinInliers = 10;
    static constexpr double kMinLineAgreement = 0.45;
    // How far apart the turns of a page's matched features may lie: wide
    // enough that pages at every tilt are found at least about as often as
    // with no window, narrow enough to leave a sixth of the chance matches;
    // and the narrower peak of turns that the window is centred on.
    static constexpr float kTurnWindowDegrees = 60.f;
    static constexpr float kTurnPeakDegrees = 20.f;

    // The frame's first features are tried alone first, and all of them
    // only if those find no page.
    std::optional<cv::Matx33d> Detect(FrameContext& frame, const FrameFeatures& features, const TargetModel& target) const;

private:
    std::optional<cv::Matx33d> Fit(FrameContext& frame, std::vector<Correspondence> found, const TargetModel& target) const;
};

} // namespace pagelift::vision
