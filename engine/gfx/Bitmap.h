#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pagelift {

// An RGBA colour with 8 bits per channel, the form every pixel buffer uses.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// Pixels in memory: 8-bit RGBA, rows from top to bottom, no padding. This is
// what decoders produce, encoders take and read-backs return.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Rgba8 fill = {});
    Bitmap(int width, int height, std::vector<std::uint8_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    const std::uint8_t* Data() const { return pixels_.data(); }
    std::uint8_t* Data() { return pixels_.data(); }
    std::size_t ByteSize() const { return pixels_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return pixels_; }

    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 colour);

    // Reverses the row order: GL reads bottom-up, files are top-down.
    void FlipRows();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace pagelift
