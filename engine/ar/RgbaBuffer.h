#pragma once

#include <cstdint>
#include <vector>

namespace pagelift {

// Camera frames and captures travel as plain 8-bit RGBA pixels, rows from top
// to bottom without padding, so the renderer can upload them as they are.
struct RgbaBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaBuffer() = default;
    RgbaBuffer(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
};

// One 8-bit channel, rows from top to bottom: the reference images of targets.
struct GrayBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct Point2 {
    float x = 0;
    float y = 0;
};

} // namespace pagelift
