#include "engine/ar/vision/LineMap.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// The mean of each pixel's 3x3 neighbourhood, as cv::blur gives it to the
// last bit: past the edges of a view the pixels of the image around it are
// taken, past the image's own edges the ones mirrored about it
// (BORDER_REFLECT_101); the sum of nine is rounded as (sum + 4) * 7282 >> 16,
// which is the sum divided by nine and rounded, for every sum of 8-bit pixels.
class BoxBlur3 {
public:
    cv::Mat operator()(const cv::Mat& gray)
    {
        cv::Size whole;
        cv::Point offset;
        gray.locateROI(whole, offset);
        // The view's neighbours: where its row or column -1 and its last
        // one plus one are, counted from its start.
        const auto beyond = [](int at, int start, int size) {
            return cv::borderInterpolate(start + at, size, cv::BORDER_REFLECT_101) - start;
        };
        const int left = beyond(-1, offset.x, whole.width), right = beyond(gray.cols, offset.x, whole.width);
        sums_.resize(std::size_t(gray.cols) + 2);
        cv::Mat out(gray.size(), CV_8U);
        for (int y = 0; y < gray.rows; ++y) {
            const std::uint8_t* above = Row(gray, beyond(y - 1, offset.y, whole.height));
            const std::uint8_t* row = gray.ptr<std::uint8_t>(y);
            const std::uint8_t* below = Row(gray, beyond(y + 1, offset.y, whole.height));
            SumColumns(above, row, below, gray.cols, left, right);
            AverageAcross(out.ptr<std::uint8_t>(y), gray.cols);
        }
        return out;
    }

private:
    // Row `at` of the image around the view, counted from the view's first.
    static const std::uint8_t* Row(const cv::Mat& view, int at) { return view.ptr<std::uint8_t>(0) + at * view.step[0]; }

    // Each column's sum of the three rows, from the view's column -1 to
    // its last plus one.
    void SumColumns(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below, int width, int left,
                    int right)
    {
        using namespace cv;
        std::uint16_t* sums = sums_.data() + 1;
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            v_uint16x8 a[2], r[2], b[2];
            v_expand(v_load(above + x), a[0], a[1]);
            v_expand(v_load(row + x), r[0], r[1]);
            v_expand(v_load(below + x), b[0], b[1]);
            v_store(sums + x, a[0] + r[0] + b[0]);
            v_store(sums + x + 8, a[1] + r[1] + b[1]);
        }
        for (; x < width; ++x)
            sums[x] = std::uint16_t(above[x] + row[x] + below[x]);
        sums[-1] = std::uint16_t(above[left] + row[left] + below[left]);
        sums[width] = std::uint16_t(above[right] + row[right] + below[right]);
    }

    void AverageAcross(std::uint8_t* out, int width) const
    {
        using namespace cv;
        constexpr std::uint16_t kHalf = 4, kNinth = 7282;
        const std::uint16_t* sums = sums_.data();
        const auto average = [&](int at) {
            const v_uint16x8 sum = v_load(sums + at) + v_load(sums + at + 1) + v_load(sums + at + 2);
            return v_mul_hi(sum + v_setall_u16(kHalf), v_setall_u16(kNinth));
        };
        int x = 0;
        for (; x + 16 <= width; x += 16)
            v_store(out + x, v_pack(average(x), average(x + 8)));
        for (; x < width; ++x)
            out[x] = std::uint8_t(((sums[x] + sums[x + 1] + sums[x + 2] + kHalf) * kNinth) >> 16);
    }

    std::vector<std::uint16_t> sums_;
};

} // namespace

cv::Mat RelativeDarkness(const cv::Mat& white, const cv::Mat& grey)
{
    CV_Assert(white.type() == CV_8UC1 && grey.type() == CV_8UC1 && white.size() == grey.size());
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
    // Refused as OpenCV's own filters refuse it, rather than read amiss.
    CV_Assert(!gray.empty() && gray.type() == CV_8UC1);
    // A light blur first, so the specks of crayon and sensor noise do not
    // pass for lines.
    const cv::Mat smooth = BoxBlur3()(gray);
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
