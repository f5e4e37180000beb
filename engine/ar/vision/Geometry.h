#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace pagelift::vision {

using Quad = std::array<cv::Point2f, 4>;

// Maps the four corners by a homography; false if a corner falls behind the
// camera (a pose no real page can have).
bool ProjectQuad(const cv::Matx33d& homography, const Quad& corners, Quad& out);

// Whether a projected page outline is one a camera can see: convex, in the
// reference's winding (not seen from behind), not degenerate, and of a
// plausible size for the frame.
bool PlausibleOutline(const Quad& outline, cv::Size frame);

} // namespace pagelift::vision
