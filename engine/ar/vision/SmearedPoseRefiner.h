#pragma once

#include "engine/ar/vision/FrameContext.h"
#include "engine/ar/vision/TargetModel.h"

namespace pagelift::vision {

// On a frame that the camera's motion smeared, a matched corner lies
// anywhere along its smear, and a pose fitted to such matches is off by
// several pixels. The reference's lines, drawn by the pose and smeared as
// the frame is, look like the frame's own: its points are aligned with the
// frame's lines and the pose fitted to them again. Returns the pose
// unchanged when too few points agree.
cv::Matx33d RefineOnSmearedFrame(FrameContext& frame, const TargetModel& target, const cv::Matx33d& pose);

} // namespace pagelift::vision
