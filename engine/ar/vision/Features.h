#pragma once

#include "engine/ar/TargetDatabase.h"

#include <opencv2/core.hpp>

#include <vector>

namespace pagelift::vision {

// The features of a camera frame's line map, compared with the targets'.
struct FrameFeatures {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
};

// `mask` (empty, or 8-bit of the frame's size) leaves out the pages already
// followed, so the features go to the pages still to be found.
FrameFeatures DetectFrameFeatures(const cv::Mat& lineMap, const cv::Mat& mask = cv::Mat());

// The features of a reference line map over several synthetic views: the
// page seen head-on and foreshortened to half along four directions, which
// is how a page tilted by about 60 degrees looks. Binary descriptors do not
// survive such a tilt, so the tilted looks are learnt up front.
std::vector<TargetFeatureSet> BuildFeatureSets(const cv::Mat& referenceLineMap);

// Corners of the line structure to follow from frame to frame, spread over
// the page.
std::vector<Point2> BuildTrackPoints(const cv::Mat& referenceLineMap);

} // namespace pagelift::vision
