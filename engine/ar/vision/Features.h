#pragma once

#include "engine/ar/TargetDatabase.h"
#include "engine/ar/vision/FrameContext.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace pagelift::vision {

// The features of a camera frame's line map, compared with the targets'.
struct FrameFeatures {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    // How many of them to try first: all on a sharp frame, those of the
    // first size searched on a smeared one.
    std::size_t first = SIZE_MAX;
};

// The features of a frame, in its pixels. `mask` (empty, or 8-bit of the
// frame's size) leaves out the pages already followed, so the features go to
// the pages still to be found. A frame that the camera's motion smeared is
// searched at two thirds and at half of its size instead: the smear is
// shorter there, and a smeared corner's descriptor comes nearer the sharp
// one's. The half-size features come last, for pages that the two-thirds
// ones do not find.
FrameFeatures DetectFrameFeatures(FrameContext& frame, const cv::Mat& mask = cv::Mat());

// The features of a reference line map over several synthetic views: the
// page seen head-on, foreshortened to 0.7 and 0.45 along four directions
// (a page tilted by about 45 and 60 degrees; binary descriptors do not
// survive such a tilt, so the tilted looks are learnt up front), and seen
// from two and four pyramid levels farther away, for pages that fill only a
// quarter of the frame, and blurred as by a phone that shakes in a dim room.
// Keypoint levels count from the reference's own size.
std::vector<TargetFeatureSet> BuildFeatureSets(const cv::Mat& referenceLineMap);

// Whether a feature set is one of the distant views: the page head-on,
// only smaller.
bool IsDistantView(const TargetFeatureSet& set);
// Whether a feature set is one of the tilted (foreshortened) views.
bool IsTiltedView(const TargetFeatureSet& set);

// Corners of the line structure to follow from frame to frame, spread over
// the page.
std::vector<Point2> BuildTrackPoints(const cv::Mat& referenceLineMap);

} // namespace pagelift::vision
