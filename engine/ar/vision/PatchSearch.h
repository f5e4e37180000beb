#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace pagelift::vision {

// Finds reference points in a frame's line map near where a pose puts them:
// a small patch of the reference's line map, drawn as the pose sees it, is
// compared with the frame's lines at every whole-pixel shift up to
// kPatchReach by normalised correlation (so the lines' contrast plays no
// part), and the best shift is refined to a fraction of a pixel. It costs a
// fixed amount per point, whatever the page's size in the frame.
constexpr int kPatchReach = 3;

struct PatchSearchResult {
    int candidates = 0;   // points with lines around them to align on
    float meanScore = 0;  // mean correlation of the points kept
};

// `toLines` maps reference pixels to `lines` pixels. Points with no lines
// around them, too near the edge of `lines`, or whose best match is weak or
// at the end of the reach are dropped from `reference`; `found` gets where
// the others are in `lines`.
PatchSearchResult SearchPatches(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
                   const cv::Mat& lines, std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found);

} // namespace pagelift::vision
