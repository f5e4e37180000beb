#pragma once

#include <opencv2/core.hpp>

namespace pagelift::vision {

// The line structure of a page: how much darker each pixel is than the
// brightest pixel near it, relative to that brightness. Dark lines come out
// bright whatever colour the regions between them were given and however the
// page is lit, while the boundary between two flat fills gives nothing: this
// is what a coloured page and its uncoloured original share.
cv::Mat ComputeLineMap(const cv::Mat& gray);

// Gray from an RGBA camera frame.
cv::Mat GrayFromRgba(const cv::Mat& rgba);

} // namespace pagelift::vision
