#pragma once

#include "engine/ar/RgbaBuffer.h"

#include <vector>

namespace pagelift {

// Which texels of a capture show bare paper and which the printed lines,
// worked out once per page and capture size from the target's reference
// line map (dark lines bright).
//
// Paper is what lies away from every line and is open to the page's edge:
// the margins around the artwork, which visitors leave white. The texels
// nearest the edge are left out, since a capture a little off the page shows
// the table there. Open texels are all those away from lines, coloured in or
// not; ink texels are the middle of the lines.
struct PaperMap {
    int width = 0;
    int height = 0;
    // Texel indices (y * width + x), thinned evenly to a bounded number.
    std::vector<int> paper;
    std::vector<int> open;
    std::vector<int> ink;

    static PaperMap Build(const GrayBuffer& lineMap, int width, int height);
};

} // namespace pagelift
