#pragma once

#include "engine/ar/ImageTracker.h"
#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/TargetModel.h"

#include <cmath>

namespace pagelift::vision {

// Root mean square of the corner errors of a pose's outline, in pixels.
inline double OutlineError(const cv::Matx33d& pose, const TargetModel& model, const PageOutline& truth)
{
    Quad outline;
    if (!ProjectQuad(pose, model.Corners(), outline))
        return 1e9;
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += std::pow(outline[i].x - truth[i].x, 2) + std::pow(outline[i].y - truth[i].y, 2);
    return std::sqrt(sum / 4);
}

} // namespace pagelift::vision
