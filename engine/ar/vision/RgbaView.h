#pragma once

#include "engine/ar/RgbaBuffer.h"

#include <opencv2/core.hpp>

namespace pagelift::vision {

// The buffer's pixels as a 4-channel OpenCV image, without a copy. OpenCV
// has no read-only image type, so the view is writable in form only: it is
// for reading, and for writing only into a buffer the caller owns.
inline cv::Mat RgbaView(const RgbaBuffer& image)
{
    return cv::Mat(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.pixels.data()));
}

} // namespace pagelift::vision
