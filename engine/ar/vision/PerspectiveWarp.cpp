#include "engine/ar/vision/PerspectiveWarp.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cmath>
#include <cstring>
#include <vector>

// The capture redraws a whole texture every camera frame, so this warp is
// written for that one case, with OpenCV's portable vector types (SSE2 on
// desktops, NEON on phones): 8-bit RGBA, bilinear, fixed-point weights, a row
// mapped and then sampled four pixels at a time. OpenCV's general warp takes
// about twice as long for the same picture.

namespace pagelift::vision {

using namespace cv;

namespace {

// Sampling positions are fixed point with 8 fractional bits. The four
// bilinear weights of a pixel then add up to 256, and a weighted sum of
// 8-bit channels stays below 65536, so two channels share each 32-bit lane
// (red with blue, green with alpha) and the arithmetic runs in 16-bit lanes.
constexpr int kFractionBits = 8;
constexpr int kOne = 1 << kFractionBits;

// Where one target row samples the source: each pixel's fixed-point
// position, clamped so that the pixel and its right and lower neighbours lie
// in the source. `count` is a multiple of 4.
void MapRow(const Matx33d& h, int y, int count, Size source, std::uint32_t* u, std::uint32_t* v)
{
    const v_float32x4 ax = v_setall_f32(float(h(0, 0))), bx = v_setall_f32(float(h(0, 1) * y + h(0, 2)));
    const v_float32x4 ay = v_setall_f32(float(h(1, 0))), by = v_setall_f32(float(h(1, 1) * y + h(1, 2)));
    const v_float32x4 aw = v_setall_f32(float(h(2, 0))), bw = v_setall_f32(float(h(2, 1) * y + h(2, 2)));
    const v_float32x4 zero = v_setzero_f32(), one = v_setall_f32(float(kOne)), step = v_setall_f32(4.f);
    const v_float32x4 lastU = v_setall_f32(float((source.width - 1) * kOne - 1));
    const v_float32x4 lastV = v_setall_f32(float((source.height - 1) * kOne - 1));
    v_float32x4 x(0.f, 1.f, 2.f, 3.f);
    for (int i = 0; i < count; i += 4, x += step) {
        const v_float32x4 scale = one / v_muladd(aw, x, bw);
        v_store(u + i, v_reinterpret_as_u32(v_trunc(v_min(v_max(v_muladd(ax, x, bx) * scale, zero), lastU))));
        v_store(v + i, v_reinterpret_as_u32(v_trunc(v_min(v_max(v_muladd(ay, x, by) * scale, zero), lastV))));
    }
}

// Spreads a value over both 16-bit halves of its lane.
v_uint16x8 BothHalves(const v_uint32x4& value)
{
    return v_reinterpret_as_u16(value | v_shl<16>(value));
}

v_uint16x8 Weigh(const v_uint32x4& channels, const v_uint32x4& weights)
{
    return v_mul_wrap(v_reinterpret_as_u16(channels), v_reinterpret_as_u16(weights));
}

// Two sums per sampling point, laid out [0 0 1 1] and [2 2 3 3], become one
// sum per point [0 1 2 3].
v_uint16x8 Fold(const v_uint32x4& sums01, const v_uint32x4& sums23)
{
    v_uint32x4 a, b, c, d;
    v_zip(sums01, sums23, a, b);
    v_zip(a, b, c, d);
    return v_reinterpret_as_u16(c) + v_reinterpret_as_u16(d);
}

class Sampler {
public:
    explicit Sampler(const RgbaBuffer& source)
        : pixels_(source.pixels.data()), rowBytes_(std::size_t(source.width) * 4),
          rowAndColumn_(v_reinterpret_as_s16(v_setall_u32(std::uint32_t(source.width) | 1u << 16)))
    {
    }

    // Draws `count` target pixels, a multiple of 4, from their sampling
    // positions.
    void Row(const std::uint32_t* us, const std::uint32_t* vs, int count, std::uint8_t* out) const
    {
        for (int i = 0; i < count; i += 4)
            v_store(out + i * 4, v_reinterpret_as_u8(Four(v_load(us + i), v_load(vs + i))));
    }

private:
    // Four target pixels from their sampling positions.
    v_uint32x4 Four(const v_uint32x4& u, const v_uint32x4& v) const
    {
        const v_uint32x4 whole = v_setall_u32(kOne - 1);
        const v_uint16x8 a = BothHalves(u & whole), b = BothHalves(v & whole);
        const v_uint16x8 one = v_setall_u16(kOne), half = v_setall_u16(kOne / 2);
        const v_uint16x8 w11 = v_shr<kFractionBits>(v_mul_wrap(a, b) + half);
        // 16-bit sums saturate, so w00 is summed in an order that keeps every
        // partial result in range.
        const v_uint16x8 w01 = a - w11, w10 = b - w11, w00 = one - a + w11 - b;
        // Weights in the layout of the pixel pairs: left and right of point 0,
        // then of point 1; and so on.
        v_uint32x4 upperWeights01, upperWeights23, lowerWeights01, lowerWeights23;
        v_zip(v_reinterpret_as_u32(w00), v_reinterpret_as_u32(w01), upperWeights01, upperWeights23);
        v_zip(v_reinterpret_as_u32(w10), v_reinterpret_as_u32(w11), lowerWeights01, lowerWeights23);

        // The pixel offsets, row * width + column, in one multiply-add.
        alignas(16) std::int32_t offset[4];
        v_store(offset, v_dotprod(v_reinterpret_as_s16(v_shr<kFractionBits>(v) | v_shl<16>(v_shr<kFractionBits>(u))),
                                  rowAndColumn_));
        const std::uint8_t* p0 = pixels_ + std::size_t(offset[0]) * 4;
        const std::uint8_t* p1 = pixels_ + std::size_t(offset[1]) * 4;
        const std::uint8_t* p2 = pixels_ + std::size_t(offset[2]) * 4;
        const std::uint8_t* p3 = pixels_ + std::size_t(offset[3]) * 4;
        const v_uint32x4 upper01 = Pairs(p0, p1), upper23 = Pairs(p2, p3);
        const v_uint32x4 lower01 = Pairs(p0 + rowBytes_, p1 + rowBytes_), lower23 = Pairs(p2 + rowBytes_, p3 + rowBytes_);

        const v_uint32x4 evenBytes = v_setall_u32(0x00FF00FF);
        const auto sum = [&](auto channels) {
            return Fold(v_reinterpret_as_u32(Weigh(channels(upper01), upperWeights01) +
                                             Weigh(channels(lower01), lowerWeights01)),
                        v_reinterpret_as_u32(Weigh(channels(upper23), upperWeights23) +
                                             Weigh(channels(lower23), lowerWeights23))) +
                   half;
        };
        const v_uint16x8 redBlue = sum([&](const v_uint32x4& p) { return p & evenBytes; });
        const v_uint16x8 greenAlpha = sum([&](const v_uint32x4& p) { return v_shr<8>(p) & evenBytes; });
        return (v_shr<kFractionBits>(v_reinterpret_as_u32(redBlue)) & evenBytes) |
               (v_reinterpret_as_u32(greenAlpha) & v_shl<8>(evenBytes));
    }

    // A pixel and its right neighbour, for two sampling points: [p, p+1, q, q+1].
    static v_uint32x4 Pairs(const std::uint8_t* p, const std::uint8_t* q)
    {
        return v_reinterpret_as_u32(v_load_halves(p, q));
    }

    const std::uint8_t* pixels_;
    std::size_t rowBytes_;
    v_int16x8 rowAndColumn_;
};

// Whether the homography keeps every target pixel, including the padding of
// the last group of four, in front of its horizon.
bool InFrontOfHorizon(const Matx33d& h, int width, int height)
{
    for (const Vec2d& corner : {Vec2d(0, 0), Vec2d(width, 0), Vec2d(0, height), Vec2d(width, height)}) {
        const double w = h(2, 0) * corner[0] + h(2, 1) * corner[1] + h(2, 2);
        if (!(w > 1e-6) || !std::isfinite(w))
            return false;
    }
    return true;
}

} // namespace

bool WarpPerspective(const RgbaBuffer& source, const Matx33d& targetToSource, RgbaBuffer& target)
{
    const auto fits = [](int side) { return side >= 2 && side <= kMaxWarpSide; };
    if (!fits(source.width) || !fits(source.height) || target.Empty() ||
        source.pixels.size() < std::size_t(source.width) * source.height * 4 ||
        target.pixels.size() < std::size_t(target.width) * target.height * 4)
        return false;
    const int padded = (target.width + 3) & ~3;
    if (!checkRange(targetToSource) || !(std::abs(determinant(targetToSource)) > 1e-12) ||
        !InFrontOfHorizon(targetToSource, padded, target.height))
        return false;
    const Sampler sampler(source);
    std::vector<std::uint32_t> u(static_cast<std::size_t>(padded)), v(u.size());
    const int whole = target.width & ~3;
    for (int y = 0; y < target.height; ++y) {
        MapRow(targetToSource, y, padded, {source.width, source.height}, u.data(), v.data());
        std::uint8_t* row = target.pixels.data() + std::size_t(y) * target.width * 4;
        sampler.Row(u.data(), v.data(), whole, row);
        if (whole < target.width) {
            std::uint8_t last[16];
            sampler.Row(u.data() + whole, v.data() + whole, 4, last);
            std::memcpy(row + whole * 4, last, std::size_t(target.width - whole) * 4);
        }
    }
    return true;
}

} // namespace pagelift::vision
