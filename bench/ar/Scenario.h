#pragma once

#include "engine/ar/ColouringPage.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"

#include <cmath>
#include <optional>

namespace pagelift::bench {

// A theme of generated pages: the uncoloured artwork goes into the database,
// the camera films coloured copies.
struct PageSet {
    std::vector<TargetRecord> targets;
    std::vector<RgbaBuffer> art;
    std::vector<RgbaBuffer> coloured;

    explicit PageSet(int count)
    {
        for (int i = 0; i < count; ++i) {
            art.push_back(DrawLineArtPage(100 + i, 840, 594));
            targets.push_back(BuildTarget("page" + std::to_string(i), 297, 210, art.back()));
            coloured.push_back(ColourInPage(art.back(), 500 + i));
        }
    }

    std::vector<const TargetRecord*> Records() const
    {
        std::vector<const TargetRecord*> records;
        for (const auto& t : targets)
            records.push_back(&t);
        return records;
    }
};

// Root mean square of the four corner errors, in pixels.
inline double AlignmentError(const PageOutline& found, const PageOutline& truth)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = found[i].x - truth[i].x, dy = found[i].y - truth[i].y;
        sum += dx * dx + dy * dy;
    }
    return std::sqrt(sum / 4);
}

// The alignment error of one frame, or none when the tracker does not report
// the page found (a failure whatever the threshold).
inline std::optional<double> FrameError(const TargetTrackingResult& result, const std::optional<PageOutline>& truth)
{
    if (!truth || !result.found)
        return std::nullopt;
    return AlignmentError(result.outline, *truth);
}

} // namespace pagelift::bench
