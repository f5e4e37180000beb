#pragma once

#include "engine/ar/vision/MotionBlur.h"

#include <opencv2/core.hpp>

#include <vector>

namespace pagelift::vision {

// Finds reference points in a frame's line map near where a pose puts them:
// a small patch of the reference's line map, drawn as the pose sees it, is
// compared with the frame's lines at every whole-pixel shift up to the
// reach by normalised correlation (so the lines' contrast plays no part),
// and the best shift is refined to a fraction of a pixel. It costs a fixed
// amount per point, whatever the page's size in the frame.
//
// On a smeared frame the patch is drawn smeared the same way, and its lines
// are then taken out as the frame's line map takes them out: a smeared
// line's dark middle is all that map keeps of it, and a sharp patch matches
// that only loosely and off its middle. A smeared frame's flow also drifts
// further, so the search reaches further there.
constexpr int kPatchReach = 3;
constexpr int kSmearedPatchReach = 5;

struct PatchSearchResult {
    int candidates = 0;   // points with lines around them to align on
    float meanScore = 0;  // mean correlation of the points kept
    // Each point's best correlation, in the order the points were offered:
    // 0 for one whose match was dropped, NaN for one with no lines around it.
    std::vector<float> scores;
};

// `toLines` maps reference pixels to `lines` pixels. Points with no lines
// around them, too near the edge of `lines`, or whose best match is weak or
// at the end of the reach are dropped from `reference`; `found` gets where
// the others are in `lines`.
PatchSearchResult SearchPatches(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
                                const cv::Mat& lines, std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found,
                                const MotionBlur& smear = {});

// How well the reference's patches around `points`, smeared by `smear`,
// match the frame's lines: the mean best correlation over the points with
// lines around them, a point that finds no match counting 0.
float SmearAgreement(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
                     const cv::Mat& lines, const std::vector<cv::Point2f>& points, const MotionBlur& smear);

// The same figure for the points at `sample` (places among the points
// offered) from a search already made under the smear.
float Agreement(const PatchSearchResult& search, const std::vector<std::size_t>& sample);

} // namespace pagelift::vision
