#pragma once

#include "engine/ar/TargetDatabase.h"
#include "engine/ar/vision/PageRegions.h"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace pagelift::vision {

// A target as the tracker works with it: the database record's features and
// reference in OpenCV form, built once when a dataset is activated.
struct TargetModel {
    explicit TargetModel(const TargetRecord& record);

    std::string name;
    cv::Size size;          // reference image size
    cv::Mat lineMap;        // reference line map (owns its pixels)
    cv::Mat halfLineMap;    // the same at half size, for anchoring on a half-size frame
    cv::Mat descriptors;    // all views' descriptors, one row each
    std::vector<cv::Point2f> keypoints; // reference position of each row
    std::vector<float> angles;          // orientation of each row's feature, in its view, degrees
    std::vector<cv::Point2f> trackPoints;
    cv::Mat verifyMap;      // small, blurred line map for the line check
    cv::Matx33d verifyScale; // reference -> verifyMap pixels
    PageRegions regions;     // for aligning a blurred frame

    std::array<cv::Point2f, 4> Corners() const;
};

} // namespace pagelift::vision
