#pragma once

#include "engine/ar/ImageTracker.h"
#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/TargetModel.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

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

// The pose that puts the target's corners on the true outline.
inline cv::Matx33d TruePose(const TargetModel& target, const PageOutline& truth)
{
    const auto corners = target.Corners();
    std::vector<cv::Point2f> to;
    for (const Point2& p : truth)
        to.emplace_back(p.x, p.y);
    return cv::getPerspectiveTransform(std::vector<cv::Point2f>(corners.begin(), corners.end()), to);
}

} // namespace pagelift::vision
