#pragma once

#include "engine/ar/RgbaBuffer.h"

#include <vector>

namespace pagelift {

// An edge of the page as printed.
enum class PageEdge { Top, Right, Bottom, Left };

// A hand lying on the page with its forearm coming in over one edge, as a
// child holds a page while scanning it. It lies in the page's plane and
// moves with the page.
struct SyntheticHand {
    PageEdge edge = PageEdge::Bottom;
    // Where the forearm crosses the edge, from the edge's first corner
    // (clockwise round the page: TL, TR, BR, BL) at 0 to its second at 1.
    float along = 0.5f;
    // Share of the page's area under the hand once it is all the way in.
    float cover = 0.3f;
    // How far it has come in: 0 with the fingertips on the edge, 1 all the
    // way, the fingertips four fifths of the way across the page.
    float entered = 1;
    // Turn away from straight across the page, in degrees.
    float turnDegrees = 0;
};

// The hand's parts as polygons in page pixels (forearm, palm, thumb, then
// the fingers, in the order they are drawn), for a page of `width` by
// `height` pixels; the parts reach beyond the page where the arm comes in.
std::vector<std::vector<Point2>> HandPolygons(const SyntheticHand& hand, int width, int height);

// 255 where the hand lies over the page, drawn at `width` by `height`.
std::vector<std::uint8_t> HandMask(const SyntheticHand& hand, int width, int height);

// Share of the page under the hand.
double HandCover(const SyntheticHand& hand, int width, int height);

} // namespace pagelift
