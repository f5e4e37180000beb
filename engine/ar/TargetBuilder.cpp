/*
 * Turns a page image into a stored tracking target, and separately scores how well such a target
 * should track. Building runs one way: the page is made grey, scaled to the reference size and
 * reduced to a line map, and both the features and the points to follow are taken from that map.
 * Rating needs no image, only the finished record, so it works the same on a record built here or
 * decoded from a file.
 */
#include "engine/ar/TargetBuilder.h"

#include "engine/ar/vision/Features.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/RgbaView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pagelift {

namespace {

constexpr int kGrid = 6;

cv::Mat ReferenceGray(const RgbaBuffer& page)
{
    const cv::Mat rgba = vision::RgbaView(page);
    const cv::Mat gray = vision::GrayFromRgba(rgba);
    // The longer side lands on the reference size whatever the input: 800 by 600 gives a scale of
    // 0.5 and an image of 400 by 300. Area averaging keeps thin lines from dropping out when
    // shrinking.
    const double scale = double(kReferenceLongSide) / std::max(page.width, page.height);
    cv::Mat resized;
    cv::resize(gray, resized, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return resized;
}

double Spread(const std::vector<TargetKeypoint>& keypoints, int width, int height)
{
    int cells[kGrid][kGrid] = {};
    for (const auto& k : keypoints) {
        // At width 400, x = 399 falls in column 5; x = 400 would give 6 and is clamped back to 5.
        const int cx = std::clamp(int(k.x * kGrid / width), 0, kGrid - 1);
        const int cy = std::clamp(int(k.y * kGrid / height), 0, kGrid - 1);
        ++cells[cy][cx];
    }
    int covered = 0;
    for (const auto& row : cells)
        covered += int(std::count_if(std::begin(row), std::end(row), [](int n) { return n >= 2; }));
    return double(covered) / (kGrid * kGrid);
}

// Marks out of 5: enough features, spread over enough of the page. Line art
// leaves much of a page white, so half of the grid covered is full marks.
int Stars(double features, double spread, double wanted, double wantedSpread)
{
    // The lowest ratio decides, so surplus features cannot make up for clustering. 125 of 250
    // wanted features at full spread give 2.5, cut to 2. The small addend keeps a product rounded
    // just under a whole number from losing a star.
    return int(5 * std::min({1.0, features / wanted, spread / wantedSpread}) + 1e-9);
}

} // namespace

TargetRecord BuildTarget(const std::string& name, float width, float height, const RgbaBuffer& page)
{
    TargetRecord target;
    target.name = name;
    target.width = width;
    target.height = height;
    // An unreadable page becomes a blank one: a target that is never found,
    // which the rating reports.
    const bool usable = !page.Empty() && page.pixels.size() >= std::size_t(page.width) * page.height * 4;
    const cv::Mat gray = usable ? ReferenceGray(page) : cv::Mat(kReferenceLongSide * 2 / 3, kReferenceLongSide, CV_8U, cv::Scalar(255));
    const cv::Mat lines = vision::ComputeLineMap(gray);
    target.reference.width = lines.cols;
    target.reference.height = lines.rows;
    // This copies one block of memory, so the map's rows must lie back to back, one byte per
    // pixel, to match the width and height above.
    target.reference.pixels.assign(lines.datastart, lines.dataend);
    target.featureSets = vision::BuildFeatureSets(lines);
    target.trackPoints = vision::BuildTrackPoints(lines);
    return target;
}

TrackabilityRating RateTarget(const TargetRecord& target)
{
    TrackabilityRating rating;
    double tiltedFeatures = 0, tiltedSpread = 0;
    std::size_t tilted = 0;
    // The head-on view and the distant ones (which are the page head-on, only
    // smaller) give the scales; the blurred view is the head-on one again.
    std::vector<std::vector<TargetKeypoint>> byScale;
    for (std::size_t i = 0; i < target.featureSets.size(); ++i) {
        const auto& set = target.featureSets[i];
        rating.views.push_back(
            {int(set.keypoints.size()), Spread(set.keypoints, target.reference.width, target.reference.height)});
        if (vision::IsTiltedView(set)) {
            ++tilted;
            tiltedFeatures += rating.views.back().features;
            tiltedSpread += rating.views.back().spread;
            continue;
        }
        if (i > 0 && !vision::IsDistantView(set))
            continue;
        for (const auto& k : set.keypoints) {
            // The octave becomes an index, so it is clamped whatever the record holds. A scale
            // skipped on the way up stays empty and is reported with no features.
            const std::size_t scale = std::size_t(std::clamp(k.octave, 0, 7));
            byScale.resize(std::max(byScale.size(), scale + 1));
            byScale[scale].push_back(k);
        }
    }
    for (const auto& keypoints : byScale)
        rating.scales.push_back({int(keypoints.size()), Spread(keypoints, target.reference.width, target.reference.height)});
    rating.trackPoints = int(target.trackPoints.size());
    // Without tilted views the sums are zero; dividing by one then gives no stars instead of
    // dividing by zero.
    tilted = std::max<std::size_t>(tilted, 1);
    const int headOn = rating.views.empty() ? 0 : Stars(rating.views[0].features, rating.views[0].spread, 250, 0.45);
    const int steep = Stars(tiltedFeatures / tilted, tiltedSpread / tilted, 60, 0.35);
    // Spread is passed as fully met, so the count alone decides: 30 points give 2 stars.
    const int follow = Stars(rating.trackPoints, 1, 60, 1);
    rating.stars = std::min({headOn, steep, follow});
    if (headOn <= 2)
        rating.warnings.push_back("few or clustered features seen head-on: it will be hard to find");
    if (steep <= 2)
        rating.warnings.push_back("few features in the tilted views: it will be hard to find at an angle");
    if (follow <= 2)
        rating.warnings.push_back("only " + std::to_string(rating.trackPoints) + " corners to follow: it will be lost easily");
    return rating;
}

} // namespace pagelift
