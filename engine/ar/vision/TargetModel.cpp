/*
 * Turns a database record into the matrices and point lists that tracking reads, with features
 * from all the record's sets laid end to end and smaller maps derived from the line map.
 */
#include "engine/ar/vision/TargetModel.h"

#include "engine/ar/vision/LineCheck.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace pagelift::vision {

TargetModel::TargetModel(const TargetRecord& record)
    : name(record.name), size(record.reference.width, record.reference.height)
{
    // The inner Mat only borrows the record's pixels; clone makes the copy that lets this model
    // outlive the record.
    lineMap = cv::Mat(size, CV_8U, const_cast<std::uint8_t*>(record.reference.pixels.data())).clone();
    cv::pyrDown(lineMap, halfLineMap);
    int rows = 0;
    for (const auto& set : record.featureSets)
        rows += int(set.keypoints.size());
    descriptors.create(rows, int(kTargetDescriptorBytes), CV_8U);
    int row = 0;
    // One row number runs across the sets, so a row of descriptors and the same index in keypoints
    // and angles describe one feature. After a set of 3 keypoints, the next set starts at row 3.
    for (const auto& set : record.featureSets) {
        for (std::size_t i = 0; i < set.keypoints.size(); ++i, ++row) {
            std::memcpy(descriptors.ptr(row), set.descriptors.data() + i * kTargetDescriptorBytes, kTargetDescriptorBytes);
            keypoints.emplace_back(set.keypoints[i].x, set.keypoints[i].y);
            angles.push_back(set.keypoints[i].angle);
        }
    }
    for (const auto& p : record.trackPoints)
        trackPoints.emplace_back(p.x, p.y);
    verifyMap = MakeVerifyMap(lineMap, verifyScale);
    regions = MakePageRegions(halfLineMap);
}

std::array<cv::Point2f, 4> TargetModel::Corners() const
{
    const float w = float(size.width), h = float(size.height);
    return {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)};
}

} // namespace pagelift::vision
