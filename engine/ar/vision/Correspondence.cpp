#include "engine/ar/vision/Correspondence.h"

#include <algorithm>
#include <cmath>

namespace pagelift::vision {

float TurnBetween(float frameAngle, float referenceAngle)
{
    const float turn = std::fmod(frameAngle - referenceAngle, 360.f);
    return turn < 0 ? turn + 360.f : turn;
}

std::vector<Correspondence> KeepCommonTurn(std::vector<Correspondence> all, float window)
{
    const std::size_t n = all.size();
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.turn < b.turn; });
    // A window may run on past 360 degrees into a second lap of the sorted turns.
    const auto turnAt = [&](std::size_t i) { return all[i % n].turn + (i >= n ? 360.f : 0.f); };
    std::size_t bestStart = 0, bestCount = 0;
    for (std::size_t start = 0, end = 0; start < n; ++start) {
        end = std::max(end, start + 1);
        while (end < start + n && turnAt(end) - all[start].turn <= window)
            ++end;
        if (end - start > bestCount) {
            bestCount = end - start;
            bestStart = start;
        }
    }
    std::vector<Correspondence> kept;
    kept.reserve(bestCount);
    for (std::size_t k = 0; k < bestCount; ++k)
        kept.push_back(all[(bestStart + k) % n]);
    return kept;
}

} // namespace pagelift::vision
