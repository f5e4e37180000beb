#include "ar/TargetBuilder.h"

#include "ar/vision/Features.h"
#include "ar/vision/LineMap.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pagelift {

namespace {

constexpr int kGrid = 6;

cv::Mat ReferenceGray(const RgbaBuffer& page)
{
    const cv::Mat rgba(page.height, page.width, CV_8UC4, const_cast<std::uint8_t*>(page.pixels.data()));
    const cv::Mat gray = vision::GrayFromRgba(rgba);
    const double scale = double(kReferenceLongSide) / std::max(page.width, page.height);
    cv::Mat resized;
    cv::resize(gray, resized, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return resized;
}

double Spread(const std::vector<TargetKeypoint>& keypoints, int width, int height)
{
    int cells[kGrid][kGrid] = {};
    for (const auto& k : keypoints) {
        const int cx = std::clamp(int(k.x * kGrid / width), 0, kGrid - 1);
        const int cy = std::clamp(int(k.y * kGrid / height), 0, kGrid - 1);
        ++cells[cy][cx];
    }
    int covered = 0;
    for (const auto& row : cells)
        covered += int(std::count_if(std::begin(row), std::end(row), [](int n) { return n >= 2; }));
    return double(covered) / (kGrid * kGrid);
}

int Stars(int features, double spread, int wanted)
{
    const double byCount = std::min(1.0, double(features) / wanted);
    return int(5 * std::min(byCount, spread / 0.7) + 0.5);
}

} // namespace

TargetRecord BuildTarget(const std::string& name, float width, float height, const RgbaBuffer& page)
{
    TargetRecord target;
    target.name = name;
    target.width = width;
    target.height = height;
    const cv::Mat lines = vision::ComputeLineMap(ReferenceGray(page));
    target.reference.width = lines.cols;
    target.reference.height = lines.rows;
    target.reference.pixels.assign(lines.datastart, lines.dataend);
    target.featureSets = vision::BuildFeatureSets(lines);
    target.trackPoints = vision::BuildTrackPoints(lines);
    return target;
}

TrackabilityRating RateTarget(const TargetRecord& target)
{
    TrackabilityRating rating;
    rating.stars = 5;
    for (std::size_t i = 0; i < target.featureSets.size(); ++i) {
        const auto& keypoints = target.featureSets[i].keypoints;
        TrackabilityRating::View view{int(keypoints.size()),
                                      Spread(keypoints, target.reference.width, target.reference.height)};
        // The head-on view carries most of the detection.
        const int stars = Stars(view.features, view.spread, i == 0 ? 250 : 70);
        rating.stars = std::min(rating.stars, stars);
        if (stars <= 2)
            rating.warnings.push_back("view " + std::to_string(i) + " has " + std::to_string(view.features) +
                                      " features covering " + std::to_string(int(view.spread * 100)) +
                                      "% of the page");
        rating.views.push_back(view);
    }
    rating.trackPoints = int(target.trackPoints.size());
    const int pointStars = std::min(5, rating.trackPoints / 20);
    rating.stars = std::min(rating.stars, pointStars);
    if (pointStars <= 2)
        rating.warnings.push_back("only " + std::to_string(rating.trackPoints) + " points to follow");
    return rating;
}

} // namespace pagelift
