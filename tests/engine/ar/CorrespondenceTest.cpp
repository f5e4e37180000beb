#include "engine/ar/vision/Correspondence.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pagelift::vision {
namespace {

std::vector<Correspondence> WithTurns(const std::vector<float>& turns)
{
    std::vector<Correspondence> all;
    for (std::size_t i = 0; i < turns.size(); ++i)
        all.push_back({cv::Point2f(float(i), 0), cv::Point2f(0, float(i)), turns[i]});
    return all;
}

std::vector<float> TurnsOf(const std::vector<Correspondence>& kept)
{
    std::vector<float> turns;
    for (const auto& c : kept)
        turns.push_back(c.turn);
    std::sort(turns.begin(), turns.end());
    return turns;
}

TEST(Correspondence, TurnsAreMeasuredFromTheReferenceAndWrapped)
{
    EXPECT_FLOAT_EQ(TurnBetween(30, 10), 20);
    EXPECT_FLOAT_EQ(TurnBetween(10, 30), 340);
    EXPECT_FLOAT_EQ(TurnBetween(350, 10), 340);
    EXPECT_FLOAT_EQ(TurnBetween(5, 355), 10);
}

TEST(Correspondence, KeepsTheWindowOfTurnsAroundTheMostCrowdedPeak)
{
    struct Case {
        const char* what;
        float peak;
        std::vector<float> turns;
        std::vector<float> kept;
    };
    const Case cases[] = {
        {"a turned page among chance matches", 60, {100, 110, 95, 120, 300, 20, 200}, {95, 100, 110, 120}},
        // The most common pose: the page upright, its turns a little either side of 0.
        {"an upright page, across 360", 60, {355, 2, 359, 5, 350, 180, 90}, {2, 5, 350, 355, 359}},
        {"the window's edges count", 60, {0, 60, 61, 200}, {0, 60}},
        {"one correspondence", 60, {42}, {42}},
        {"none", 60, {}, {}},
        // Chance matches crowd the wider window more than a blurred page's
        // few true ones; the narrow peak is the page's, and the window
        // around it takes back a feature that a tilt turned further.
        {"a page's few matches among many chance ones", 20, {200, 212, 224, 236, 248, 260, 100, 102, 104, 106, 125},
         {100, 102, 104, 106, 125}},
        {"a peak across 360", 20, {355, 358, 1, 3, 20, 100, 130, 160}, {1, 3, 20, 355, 358}},
    };
    for (const Case& c : cases) {
        const auto kept = KeepCommonTurn(WithTurns(c.turns), c.peak, 60);
        EXPECT_EQ(TurnsOf(kept), c.kept) << c.what;
        for (const auto& k : kept)
            EXPECT_EQ(k.reference.x, k.frame.y) << c.what << ": a point pair stays together";
    }
}

} // namespace
} // namespace pagelift::vision
