#pragma once

#include <opencv2/core.hpp>

namespace pagelift::vision {

// The line structure of a page: how much darker each pixel is than the
// brightest pixel near it, relative to that brightness. Dark lines come out
// bright whatever colour the regions between them were given and however the
// page is lit, while the boundary between two flat fills gives nothing: this
// is what a coloured page and its uncoloured original share. `gray` is an
// 8-bit grey image, or a view of one, and not empty (cv::Exception else).
cv::Mat ComputeLineMap(const cv::Mat& gray);

// How much darker than `white` each pixel of `grey` is, relative to that
// white: 255 * (white - grey) / (white + 8), rounded, and 0 where grey is
// the lighter. Both are 8-bit grey images of one size (cv::Exception else).
cv::Mat RelativeDarkness(const cv::Mat& white, const cv::Mat& grey);

// Gray from an RGBA camera frame.
cv::Mat GrayFromRgba(const cv::Mat& rgba);

} // namespace pagelift::vision
