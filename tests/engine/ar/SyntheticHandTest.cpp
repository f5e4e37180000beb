/*
 * Checks the share of a page that a synthetic hand covers against the mask drawn for the same
 * hand, for hands coming in over each of the four edges. HandCover gives the share as a number,
 * HandMask gives one byte per pixel in row order, and DeepestFromEdge measures in that mask how
 * far the hand reaches.
 */
#include "engine/ar/SyntheticHand.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pagelift {
namespace {

constexpr int kWidth = 297;
constexpr int kHeight = 210;

// How far into the page from `edge` the hand reaches, as a share of the
// page's extent across from that edge.
double DeepestFromEdge(const std::vector<std::uint8_t>& mask, PageEdge edge)
{
    double deepest = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Any byte other than zero counts as hand, and a mask without one leaves the depth at
            // 0.
            if (!mask[std::size_t(y) * kWidth + x])
                continue;
            // Depth is 0 in the row or column at the edge and just under 1 at the far side: from
            // the bottom, y = 209 gives 0 and y = 0 gives 209 / 210.
            const double depth = edge == PageEdge::Top      ? double(y) / kHeight
                                 : edge == PageEdge::Bottom ? double(kHeight - 1 - y) / kHeight
                                 : edge == PageEdge::Left   ? double(x) / kWidth
                                                            : double(kWidth - 1 - x) / kWidth;
            deepest = std::max(deepest, depth);
        }
    }
    return deepest;
}

TEST(SyntheticHand, CoversTheAskedShareOfThePageFromItsEdge)
{
    for (PageEdge edge : {PageEdge::Top, PageEdge::Right, PageEdge::Bottom, PageEdge::Left}) {
        for (float cover : {0.2f, 0.3f, 0.4f}) {
            SCOPED_TRACE(testing::Message() << "edge " << int(edge) << ", cover " << cover);
            const SyntheticHand hand{edge, 0.4f, cover, 1, 15};
            EXPECT_NEAR(HandCover(hand, kWidth, kHeight), cover, 0.01);
            // The mask at the page's size agrees with the share.
            const auto mask = HandMask(hand, kWidth, kHeight);
            const auto under = std::count(mask.begin(), mask.end(), 255);
            // On 297 * 210 = 62370 pixels a tolerance of 0.015 is about 935 pixels.
            EXPECT_NEAR(double(under) / mask.size(), cover, 0.015);
            EXPECT_LT(DeepestFromEdge(mask, edge), 0.85);
        }
    }
}

TEST(SyntheticHand, ComesInOverItsEdgeAsItEnters)
{
    for (PageEdge edge : {PageEdge::Top, PageEdge::Right, PageEdge::Bottom, PageEdge::Left}) {
        SCOPED_TRACE(int(edge));
        SyntheticHand hand{edge, 0.6f, 0.3f, 0, 0};
        EXPECT_LT(HandCover(hand, kWidth, kHeight), 0.002) << "fingertips on the edge";
        hand.entered = 0.25f;
        const double quarter = HandCover(hand, kWidth, kHeight);
        EXPECT_GT(quarter, 0.01);
        EXPECT_LT(DeepestFromEdge(HandMask(hand, kWidth, kHeight), edge), 0.25);
        // Only entered changes between these checks, so the larger share comes from the hand
        // moving in. At 0.6 it must still be short of the full 0.3.
        hand.entered = 0.6f;
        EXPECT_GT(HandCover(hand, kWidth, kHeight), quarter);
        EXPECT_LT(HandCover(hand, kWidth, kHeight), 0.3);
    }
}

} // namespace
} // namespace pagelift
