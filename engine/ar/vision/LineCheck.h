#pragma once

#include <opencv2/core.hpp>

namespace pagelift::vision {

// The check that a pose is right: the frame's lines, pulled back onto the
// reference by the pose, must lie on the reference's lines. Colours play no
// part, so a coloured page passes and a look-alike texture does not.

// A small, blurred copy of a reference line map and the map from reference
// pixels to it.
cv::Mat MakeVerifyMap(const cv::Mat& referenceLineMap, cv::Matx33d& scale);

// Normalised correlation in [-1, 1] between the verify map and a line map
// of the frame pulled back by `toLines` (reference pixels -> `lines` pixels),
// over the part of the page that is in view. Less than a fifth of the page
// in view gives 0.
double LineAgreement(const cv::Mat& verifyMap, const cv::Matx33d& verifyScale, const cv::Mat& lines,
                     const cv::Matx33d& toLines);

} // namespace pagelift::vision
