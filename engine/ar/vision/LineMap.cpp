#include "engine/ar/vision/LineMap.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>

namespace pagelift::vision {

namespace {

// Wider than the lines of a page seen from a usual distance, narrower than
// the regions between them.
constexpr int kLineKernel = 7;
// Added to the local white, so dark noise in deep shadow does not blow up.
constexpr float kShadowFloor = 8;

std::uint8_t Darkness(int white, int grey)
{
    const float darker = float(std::max(white - grey, 0) * 255);
    return cv::saturate_cast<std::uint8_t>(darker / (float(white) + kShadowFloor));
}

// Sixteen pixels' darkness at once: the same arithmetic in each lane, from
// exact integers to one rounded division, so the same to the last bit.
cv::v_uint8x16 Darkness(const cv::v_uint8x16& white, const cv::v_uint8x16& grey)
{
    using namespace cv;
    const v_float32x4 floor = v_setall_f32(kShadowFloor), full = v_setall_f32(255.f);
    v_uint16x8 darker[2], level[2];
    v_expand(white - grey, darker[0], darker[1]);
    v_expand(white, level[0], level[1]);
    v_int16x8 halves[2];
    for (int h = 0; h < 2; ++h) {
        v_uint32x4 d[2], l[2];
        v_expand(darker[h], d[0], d[1]);
        v_expand(level[h], l[0], l[1]);
        v_int32x4 quarters[2];
        for (int q = 0; q < 2; ++q) {
            const v_float32x4 numerator = v_cvt_f32(v_reinterpret_as_s32(d[q])) * full;
            quarters[q] = v_round(numerator / (v_cvt_f32(v_reinterpret_as_s32(l[q])) + floor));
        }
        halves[h] = v_pack(quarters[0], quarters[1]);
    }
    return v_pack_u(halves[0], halves[1]);
}

} // namespace

cv::Mat RelativeDarkness(const cv::Mat& white, const cv::Mat& grey)
{
    cv::Mat out(grey.size(), CV_8U);
    for (int y = 0; y < grey.rows; ++y) {
        const std::uint8_t* w = white.ptr<std::uint8_t>(y);
        const std::uint8_t* g = grey.ptr<std::uint8_t>(y);
        std::uint8_t* o = out.ptr<std::uint8_t>(y);
        int x = 0;
        for (; x + 16 <= grey.cols; x += 16)
            cv::v_store(o + x, Darkness(cv::v_load(w + x), cv::v_load(g + x)));
        for (; x < grey.cols; ++x)
            o[x] = Darkness(w[x], g[x]);
    }
    return out;
}

cv::Mat ComputeLineMap(const cv::Mat& gray)
{
    // A light blur first, so the specks of crayon and sensor noise do not
    // pass for lines.
    cv::Mat smooth;
    cv::blur(gray, smooth, cv::Size(3, 3));
    cv::Mat local;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kLineKernel, kLineKernel));
    cv::morphologyEx(smooth, local, cv::MORPH_CLOSE, kernel);
    // Relative to the local white, so a shadowed page gives the same lines.
    return RelativeDarkness(local, smooth);
}

cv::Mat GrayFromRgba(const cv::Mat& rgba)
{
    cv::Mat gray;
    cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    return gray;
}

} // namespace pagelift::vision
