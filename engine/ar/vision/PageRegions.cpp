/*
 * Numbers the 4-connected areas between the lines of a half-size line map and marks, in the same
 * 16-bit value, the pixels far enough from a line.
 */
#include "engine/ar/vision/PageRegions.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pagelift::vision {

namespace {

constexpr int kLineLevel = 60;        // half-size line map values taken for a line
constexpr float kCoreDistance = 2.5f; // half-size reference pixels from the nearest line

} // namespace

PageRegions MakePageRegions(const cv::Mat& halfLineMap)
{
    PageRegions regions;
    if (halfLineMap.empty())
        return regions;
    const cv::Mat open = halfLineMap <= kLineLevel;
    cv::Mat labels;
    // With 4-connectivity a one-pixel diagonal line still parts its two sides; `n` also counts
    // label 0, the lines.
    const int n = cv::connectedComponents(open, labels, 4, CV_32S);
    regions.count = std::clamp(n - 1, 0, PageRegions::kMostRegions);
    // Regions past the limit read as line, so labels stay clear of the `kCore` bit: 32766 marked
    // is 0xFFFE.
    labels.setTo(0, labels > regions.count);
    cv::Mat distance;
    cv::distanceTransform(open, distance, cv::DIST_L2, 3);
    labels.convertTo(regions.labels, CV_16U);
    const cv::Mat core = (distance >= kCoreDistance) & (labels > 0);
    // Pixels outside the `core` mask keep their plain label.
    cv::bitwise_or(regions.labels, cv::Scalar(PageRegions::kCore), regions.labels, core);
    cv::pyrDown(halfLineMap, regions.quarterLines);
    return regions;
}

} // namespace pagelift::vision
