#pragma once

#include "tools/themegen/Figure.h"
#include "engine/gfx/Bitmap.h"

#include <cstdint>

namespace pagelift::themegen {

// The printable page of a figure: black line art on white, the figure's
// outlines where the model's pieces are cut, and a frame, sky and ground
// around it so the page has structure enough to track.
Bitmap DrawPage(const Figure& figure, int height, std::uint32_t seed);

// The page as a visitor might colour it in.
Bitmap ColourPage(const Bitmap& page, std::uint32_t seed);

// A smaller copy (area averaging), as a capture of the page would be.
Bitmap Shrink(const Bitmap& image, int width, int height);

} // namespace pagelift::themegen
