/*
 * Measures how far matched features turned and filters matches by it. The turns are sorted, two
 * indices sweep them for the fullest window, and matches near its middle are kept, in order of
 * turn. The sweep relies on turns within one lap, as TurnBetween gives them.
 */
#include "engine/ar/vision/Correspondence.h"

#include <algorithm>
#include <cmath>

namespace pagelift::vision {

float TurnBetween(float frameAngle, float referenceAngle)
{
    const float turn = std::fmod(frameAngle - referenceAngle, 360.f);
    // fmod keeps the dividend's sign: 10 against 350 gives -340, so 20.
    return turn < 0 ? turn + 360.f : turn;
}

std::vector<Correspondence> KeepCommonTurn(std::vector<Correspondence> all, float peak, float window)
{
    const std::size_t n = all.size();
    if (n == 0)
        return all;
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.turn < b.turn; });
    // A window may run on past 360 degrees into a second lap of the sorted turns.
    const auto turnAt = [&](std::size_t i) { return all[i % n].turn + (i >= n ? 360.f : 0.f); };
    std::size_t bestStart = 0, bestCount = 0;
    for (std::size_t start = 0, end = 0; start < n; ++start) {
        // Counting the start itself keeps bestCount above zero for the subtraction below.
        end = std::max(end, start + 1);
        while (end < start + n && turnAt(end) - all[start].turn <= peak)
            ++end;
        if (end - start > bestCount) {
            bestCount = end - start;
            bestStart = start;
        }
    }
    // May reach past 360: turns 350 and 10 give (350 + 370) / 2 = 360, and the shorter way round
    // below puts both 10 away.
    const float middle = (turnAt(bestStart) + turnAt(bestStart + bestCount - 1)) / 2;
    std::vector<Correspondence> kept;
    for (const Correspondence& c : all) {
        const float apart = std::fmod(std::fabs(c.turn - middle), 360.f);
        if (std::min(apart, 360.f - apart) <= window / 2)
            kept.push_back(c);
    }
    return kept;
}

} // namespace pagelift::vision
