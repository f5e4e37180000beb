#pragma once

#include "engine/ar/RgbaBuffer.h"

#include <cstdint>

namespace pagelift {

// Procedural colouring pages, for tests, benchmarks and the demo: black line
// art on white (a frame, shapes, outlines and an animal-like figure, no
// text), and the same page coloured in by a visitor. The same seed gives the
// same page on every machine.
RgbaBuffer DrawLineArtPage(std::uint32_t seed, int width, int height);

// How a visitor treats the paper around the artwork.
enum class Margin { ColouredIn, LeftWhite };

// Fills the regions between the lines with crayon colours (some left white),
// with streaks, uneven pressure and a little colour over the lines. The same
// seed gives the same colours with either margin.
RgbaBuffer ColourInPage(const RgbaBuffer& page, std::uint32_t seed, Margin margin = Margin::ColouredIn);

} // namespace pagelift
