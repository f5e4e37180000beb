#pragma once

#include "engine/ar/RgbaBuffer.h"
#include "engine/ar/TargetDatabase.h"

#include <string>
#include <vector>

namespace pagelift {

// The longer side of a target's reference image, in pixels.
inline constexpr int kReferenceLongSide = 400;

// Makes a target from a page image (a scan or the artwork; coloured or not)
// and the page's physical extents.
TargetRecord BuildTarget(const std::string& name, float width, float height, const RgbaBuffer& page);

// How well a target will track: per feature set (view), and per scale of the
// head-on view, how many features there are and how much of the page they
// cover (the share of cells of a 6x6 grid over the page that hold at least
// two).
struct TrackabilityRating {
    struct View {
        int features = 0;
        double spread = 0;
    };
    std::vector<View> views;
    // Scale k is the reference shrunk k times by 1.4, from the head-on view
    // and the distant ones: small pages in the camera are found from the
    // coarse scales.
    std::vector<View> scales;
    int trackPoints = 0;
    // 0 to 5 stars: the least of the marks for the head-on view, the tilted
    // views and the points to follow.
    int stars = 0;
    std::vector<std::string> warnings;
};

TrackabilityRating RateTarget(const TargetRecord& target);

} // namespace pagelift
