#pragma once

#include "engine/ar/vision/TargetModel.h"

#include <opencv2/core.hpp>

#include <optional>

namespace pagelift::vision {

struct BlurredFit {
    cv::Matx33d pose;       // reference -> frame pixels
    double correlation = 0; // of the frame with the drawn page, on the pixels aligned
    cv::Mat lines;          // the frame's line map around the page, at half size, to check the pose on
    cv::Matx33d toLines;    // frame -> `lines` pixels
};

// Aligns the whole reference with an evenly blurred frame near `pose`
// (reference -> frame pixels), as one homography. Aligning each point on
// its own slides off such a frame: a point sees a few blurred lines with the
// colours run into them, and a third of the points come out off by pixels.
// Here the page is drawn as the frame shows it: each region between the
// reference's lines is filled with the frame's own grey there, the lines
// are drawn over, and all is blurred by `sigma` (half-size frame pixels).
// The homography is fitted by Gauss-Newton on the drawn page's pixels of
// strongest gradient, with the frame's gain, offset and darkness of the
// lines fitted alongside. Works at half size. None when the page is too
// small or too little of it is in view, or when the fit runs off.
std::optional<BlurredFit> AlignBlurred(const TargetModel& target, const cv::Mat& gray, const cv::Matx33d& pose,
                                       double sigma);

// How blurred the frame is around the page that `pose` puts in it, as the
// sigma of an even blur in half-size pixels: from how much a further known
// blur weakens the strongest edges there. A hand or the colours do not
// change it, being as blurred as the page. 0 for a page out of view.
double PageBlur(const TargetModel& target, const cv::Mat& gray, const cv::Matx33d& pose);

} // namespace pagelift::vision
