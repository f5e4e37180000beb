#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace pagelift::vision {

using Quad = std::array<cv::Point2f, 4>;

// Maps the four corners by a homography; false if a corner falls behind the
// camera (a pose no real page can have).
bool ProjectQuad(const cv::Matx33d& homography, const Quad& corners, Quad& out);

// Whether a projected page outline is one a camera can see: convex, in the
// reference's winding (not seen from behind), not degenerate, and of a
// plausible size for the frame.
bool PlausibleOutline(const Quad& outline, cv::Size frame);

// The `points` that `toImage` puts at least `margin` pixels inside an image
// of `size` go to `kept`, and where it puts them to `at`.
void PointsInView(const cv::Matx33d& toImage, const std::vector<cv::Point2f>& points, cv::Size size, float margin,
                  std::vector<cv::Point2f>& kept, std::vector<cv::Point2f>& at);

} // namespace pagelift::vision
