/*
 * Stores an image as one tightly packed RGBA byte buffer and gives access to it by pixel. Both
 * sized constructors establish that the buffer holds width * height * 4 bytes, and At, Set and
 * FlipRows compute their offsets from that. The checks are asserts, which NDEBUG builds leave out,
 * so callers must pass valid sizes and coordinates.
 */
#include "engine/gfx/Bitmap.h"

#include <algorithm>
#include <cassert>

namespace pagelift {

Bitmap::Bitmap(int width, int height, Rgba8 fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height) * 4)
{
    assert(width >= 0 && height >= 0 && "image size must not be negative");
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba))
{
    assert(pixels_.size() == std::size_t(width) * std::size_t(height) * 4 && "pixel buffer size does not match");
}

Rgba8 Bitmap::At(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. Widening y first keeps
    // the product out of int range limits.
    const std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, Rgba8 colour)
{
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void Bitmap::FlipRows()
{
    const std::size_t stride = std::size_t(width_) * 4;
    // With 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays. An empty image starts with
    // bottom at -1 and skips the loop.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels_.begin() + top * stride, pixels_.begin() + (top + 1) * stride,
            pixels_.begin() + bottom * stride);
    }
}

} // namespace pagelift
