#pragma once

#include "engine/ar/RgbaBuffer.h"

#include <opencv2/core.hpp>

namespace pagelift::vision {

// The largest side the warp takes: a source row index and the row stride
// share one 16-bit multiply.
constexpr int kMaxWarpSide = 32767;

// Redraws every pixel of `target` as the point of `source` that
// `targetToSource` (a homography from target to source pixel coordinates)
// sends it to: bilinear, with the source's edge pixels repeated beyond its
// border.
//
// Returns false and leaves `target` as it was when the map cannot be drawn:
// part of the target lies on or behind the horizon of the homography (no
// page seen by a camera looks like that), the map is singular (it folds the
// target onto a line or a point) or not finite, or a side of `source` is
// outside 2..kMaxWarpSide.
bool WarpPerspective(const RgbaBuffer& source, const cv::Matx33d& targetToSource, RgbaBuffer& target);

} // namespace pagelift::vision
