#pragma once

#include "engine/ar/ColouringPage.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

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

class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    double Between(double low, double high) { return low + (high - low) * double(engine_()) / 4294967296.0; }

private:
    std::mt19937 engine_;
};

inline double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / values.size();
}

inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * values.size()))];
}

// Light blur, some noise, light and falloff as a phone sees a page on a
// table, at random.
inline SyntheticLook RandomLook(Dice& dice)
{
    return {float(dice.Between(0, 1.5)), float(dice.Between(1, 4)), float(dice.Between(0.6, 1.15)),
            float(dice.Between(0, 0.4))};
}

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

// One frame from cold: the tracker forgets what it followed and looks at
// `frame`; the alignment error of the page `which` if that frame alone
// verified it.
inline std::optional<double> DetectFromCold(ImageTracker& tracker, const RgbaBuffer& frame, const PageOutline& truth,
                                            std::size_t which)
{
    tracker.Reset();
    const auto& r = tracker.Process(frame)[which];
    if (!r.seen)
        return std::nullopt;
    return AlignmentError(r.outline, truth);
}

// The same on the camera's next frame.
inline std::optional<double> DetectFromCold(ImageTracker& tracker, SyntheticCamera& camera, std::size_t which)
{
    RgbaBuffer frame;
    camera.Read(frame);
    return DetectFromCold(tracker, frame, *camera.GroundTruth()[0], which);
}

} // namespace pagelift::bench
