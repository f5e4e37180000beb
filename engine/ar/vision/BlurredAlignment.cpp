#include "engine/ar/vision/BlurredAlignment.h"

#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/LineMap.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace pagelift::vision {

namespace {

constexpr int kRoiMargin = 16;        // frame pixels around the page
// Pixels nearer the page's edge than this many blurs see what lies around
// the page, which the drawing does not know.
constexpr double kEdgeSigmas = 3;
// Half-size frame pixels per half-size reference pixel under which the lines
// are drawn from the quarter-size map.
constexpr double kQuarterBelow = 0.7;
constexpr std::size_t kTemplatePixels = 1200;
constexpr int kMinTemplatePixels = 150;
constexpr int kMaxIterations = 20;
constexpr double kConverged = 0.05;   // half-size pixels a corner still moves
constexpr double kMaxCornerMove = 12; // half-size pixels; further, the fit ran off
constexpr double kFirstDamping = 0.01;
constexpr double kMaxDamping = 100;

// Drawn-page gradients weaker than this (squared, grey levels per pixel)
// are flat.
constexpr float kFlat = 0.01f;

// The drawn page's pixels of strongest gradient, one array per quantity:
// the fit runs over them many times.
struct TemplatePixels {
    std::vector<float> x, y;                       // half-size ROI pixels
    std::vector<double> nx, ny;                    // the same, centred and scaled
    std::vector<float> fill, line;                 // the drawn page's two parts: filled regions, and the lines alone
    std::vector<float> fillX, fillY, lineX, lineY; // their gradients
    std::size_t Size() const { return x.size(); }
};

// Bilinear sample of an 8-bit image, as precise as the fit needs; false
// outside.
bool Sample(const cv::Mat& image, double px, double py, double& value)
{
    if (!(px >= 0 && py >= 0 && px < image.cols - 1 && py < image.rows - 1))
        return false;
    const int x = int(px), y = int(py);
    const double fx = px - x, fy = py - y;
    const unsigned char* a = image.ptr<unsigned char>(y) + x;
    const unsigned char* b = a + image.step[0];
    value = (1 - fy) * ((1 - fx) * a[0] + fx * a[1]) + fy * ((1 - fx) * b[0] + fx * b[1]);
    return true;
}

cv::Point2d Apply(const cv::Matx33d& h, cv::Point2d p)
{
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
    return {q[0] / q[2], q[1] / q[2]};
}

// The places of the k largest (k from 1 to n) of n values, none negative,
// ties taken as they come: of the values at or above a threshold that a
// sample of them puts a little below the k-th, the k largest. Far cheaper
// than ordering them all when k is a small part.
std::vector<std::uint32_t> Strongest(const float* values, std::size_t n, std::size_t k)
{
    constexpr std::size_t kEvery = 8;
    std::vector<float> sample;
    sample.reserve(n / kEvery + 1);
    for (std::size_t i = 0; i < n; i += kEvery)
        sample.push_back(values[i]);
    // Half as many again as the sample's share of k, so that all but always
    // at least k pass; when they do not, all are weighed.
    const std::size_t rank = std::min(sample.size(), 3 * k / (2 * kEvery) + 1) - 1;
    std::nth_element(sample.begin(), sample.begin() + std::ptrdiff_t(rank), sample.end(), std::greater<float>());
    std::vector<std::pair<float, std::uint32_t>> passed;
    const auto pass = [&](float least) {
        passed.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (values[i] >= least)
                passed.push_back({values[i], std::uint32_t(i)});
        }
    };
    pass(sample[rank]);
    if (passed.size() < k)
        pass(0);
    std::nth_element(passed.begin(), passed.begin() + std::ptrdiff_t(k - 1), passed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::uint32_t> places(k);
    for (std::size_t i = 0; i < k; ++i)
        places[i] = passed[i].second;
    return places;
}

// The page drawn as the frame shows it, in two parts: the regions filled
// with the frame's mean grey inside each (`fill`, dark where the lines are),
// and the lines alone (`line`, 0 to 1); the frame's lines are as dark as some
// mix of the two says, which the fit finds. Drawn on the page's box only:
// the pixels the fit uses lie far enough inside the page that the blur
// does not reach past it.
struct DrawnPage {
    cv::Mat fill, line; // CV_32F, blurred
    cv::Point origin;   // in the half-size ROI
};

// Where a row of pixels falls under a homography, in 1/256 pixels.
constexpr int kSubpixelBits = 8;
constexpr int kSubpixels = 1 << kSubpixelBits;

// Writes up to three values past `width`, four at a time.
void MapRow(const cv::Matx33d& h, int y, int width, int* xs, int* ys)
{
    using namespace cv;
    // Far off any image; a point further off, or none, is put there.
    const v_float32x4 far = v_setall_f32(float(1 << 29)), near = v_setall_f32(-float(1 << 29));
    const auto fixed = [&](const v_float32x4& v) { return v_round(v_min(v_max(v, near), far)); };
    const float s = kSubpixels;
    const v_float32x4 ax = v_setall_f32(float(s * h(0, 0))), bx = v_setall_f32(float(s * (h(0, 1) * y + h(0, 2))));
    const v_float32x4 ay = v_setall_f32(float(s * h(1, 0))), by = v_setall_f32(float(s * (h(1, 1) * y + h(1, 2))));
    const v_float32x4 aw = v_setall_f32(float(h(2, 0))), bw = v_setall_f32(float(h(2, 1) * y + h(2, 2)));
    const v_float32x4 one = v_setall_f32(1.f), step = v_setall_f32(4.f);
    v_float32x4 x(0.f, 1.f, 2.f, 3.f);
    for (int i = 0; i < width; i += 4, x += step) {
        const v_float32x4 scale = one / v_muladd(aw, x, bw);
        v_store(xs + i, fixed(v_muladd(ax, x, bx) * scale));
        v_store(ys + i, fixed(v_muladd(ay, x, by) * scale));
    }
}

// Nearest pixel of a 16-bit image, `outside` off it.
unsigned short NearestAt(const cv::Mat& image, int x, int y, unsigned short outside)
{
    const int c = (x + kSubpixels / 2) >> kSubpixelBits, r = (y + kSubpixels / 2) >> kSubpixelBits;
    return unsigned(c) < unsigned(image.cols) && unsigned(r) < unsigned(image.rows)
               ? image.ptr<unsigned short>(r)[c]
               : outside;
}

// Bilinear sample of an 8-bit image at a point in 1/256 pixels, black off
// it, as 0 to 1: as precise as a drawing to be blurred needs, at a fraction
// of the cost.
float BilinearAt(const cv::Mat& image, int x, int y)
{
    constexpr float kUnit = 1.f / (255.f * kSubpixels * kSubpixels);
    const int c = x >> kSubpixelBits, r = y >> kSubpixelBits;
    const int fx = x & (kSubpixels - 1), fy = y & (kSubpixels - 1);
    int a, b, d, e;
    if (unsigned(c) < unsigned(image.cols - 1) && unsigned(r) < unsigned(image.rows - 1)) {
        const unsigned char* p = image.ptr<unsigned char>(r) + c;
        const unsigned char* q = p + image.step[0];
        a = p[0], b = p[1], d = q[0], e = q[1];
    } else {
        if (c < -1 || r < -1 || c >= image.cols || r >= image.rows)
            return 0;
        const auto at = [&](int i, int j) -> int {
            return i >= 0 && j >= 0 && i < image.cols && j < image.rows ? image.ptr<unsigned char>(j)[i] : 0;
        };
        a = at(c, r), b = at(c + 1, r), d = at(c, r + 1), e = at(c + 1, r + 1);
    }
    const int top = a * (kSubpixels - fx) + b * fx, bottom = d * (kSubpixels - fx) + e * fx;
    return float(top * (kSubpixels - fy) + bottom * fy) * kUnit;
}

DrawnPage Draw(const PageRegions& regions, const cv::Mat& halfLineMap, const cv::Matx33d& fromHalfReference,
               const cv::Mat& half, cv::Rect box, double sigma)
{
    const int outside = regions.count + 1;
    // A page seen small has its lines drawn from the quarter-size map, so
    // thin lines are not lost between the samples.
    const double area = std::abs(cv::determinant(cv::Matx22d(fromHalfReference(0, 0), fromHalfReference(0, 1),
                                                             fromHalfReference(1, 0), fromHalfReference(1, 1))));
    const bool quarter = std::sqrt(area) < kQuarterBelow * std::abs(fromHalfReference(2, 2));
    const cv::Mat& lineMap = quarter ? regions.quarterLines : halfLineMap;
    const cv::Matx33d toReference = fromHalfReference.inv() * cv::Matx33d(1, 0, box.x, 0, 1, box.y, 0, 0, 1);
    cv::Mat labels(box.size(), CV_16U);
    DrawnPage page{cv::Mat(box.size(), CV_32F), cv::Mat(box.size(), CV_32F), box.tl()};
    std::vector<int> sum(std::size_t(outside) + 1, 0), count(std::size_t(outside) + 1, 0);
    std::vector<int> xs(std::size_t(box.width) + 4), ys(std::size_t(box.width) + 4);
    const int lineShift = quarter ? 1 : 0;
    for (int y = 0; y < box.height; ++y) {
        MapRow(toReference, y, box.width, xs.data(), ys.data());
        unsigned short* l = labels.ptr<unsigned short>(y);
        float* o = page.line.ptr<float>(y);
        const unsigned char* g = half.ptr<unsigned char>(box.y + y) + box.x;
        // Neighbours mostly share a region: its grey is summed along the run.
        int region = 0, runSum = 0, runCount = 0;
        for (int x = 0; x < box.width; ++x) {
            const int at = xs[std::size_t(x)], to = ys[std::size_t(x)];
            l[x] = NearestAt(regions.labels, at, to, (unsigned short)(outside | PageRegions::kCore));
            o[x] = BilinearAt(lineMap, at >> lineShift, to >> lineShift);
            // Pixels on or near the lines give the lines their own grey:
            // what lies there, crayon run over the lines and all.
            const int label = l[x] & PageRegions::kCore ? l[x] & ~PageRegions::kCore : 0;
            if (label != region) {
                sum[std::size_t(region)] += runSum;
                count[std::size_t(region)] += runCount;
                region = label, runSum = 0, runCount = 0;
            }
            runSum += g[x];
            ++runCount;
        }
        sum[std::size_t(region)] += runSum;
        count[std::size_t(region)] += runCount;
    }
    double pageSum = 0, pageCount = 0;
    for (int l = 1; l < outside; ++l) {
        pageSum += sum[std::size_t(l)];
        pageCount += count[std::size_t(l)];
    }
    const double pageMean = pageCount > 0 ? pageSum / pageCount : 128;
    std::vector<float> grey(std::size_t(outside) + 1);
    for (std::size_t l = 0; l < grey.size(); ++l)
        grey[l] = float(count[l] >= 4 ? double(sum[l]) / count[l] : pageMean);
    for (int y = 0; y < box.height; ++y) {
        const unsigned short* l = labels.ptr<unsigned short>(y);
        const float* o = page.line.ptr<float>(y);
        float* f = page.fill.ptr<float>(y);
        for (int x = 0; x < box.width; ++x)
            f[x] = grey[l[x] & ~PageRegions::kCore] * (1 - o[x]);
    }
    // Three sigmas each side hold all but a few thousandths of the blur.
    const int side = 2 * int(std::ceil(3 * sigma)) + 1;
    cv::GaussianBlur(page.fill, page.fill, cv::Size(side, side), sigma);
    cv::GaussianBlur(page.line, page.line, cv::Size(side, side), sigma);
    return page;
}

// The squared gradient (central differences) of a float image's row `row`
// from x = first to last, zero where under `least`.
void StrengthRow(const float* up, const float* row, const float* down, int first, int last, float least, float* out)
{
    using namespace cv;
    const v_float32x4 half = v_setall_f32(0.5f), flat = v_setall_f32(least);
    int x = first;
    for (; x + 3 <= last; x += 4) {
        const v_float32x4 gx = (v_load(row + x + 1) - v_load(row + x - 1)) * half;
        const v_float32x4 gy = (v_load(down + x) - v_load(up + x)) * half;
        const v_float32x4 m = v_muladd(gx, gx, gy * gy);
        v_store(out + x, m & (m > flat));
    }
    for (; x <= last; ++x) {
        const float gx = (row[x + 1] - row[x - 1]) * 0.5f, gy = (down[x] - up[x]) * 0.5f;
        const float m = gx * gx + gy * gy;
        out[x] = m > least ? m : 0;
    }
}

// The pixels of a row, from `first` to `last`, at least `margin` inside
// each edge (a x + b y + c, positive inside); first > last when none. The
// page is convex, so they are one run: found from the edges, then checked
// at its ends.
std::pair<int, int> RunInside(const cv::Vec3d (&edges)[4], int y, double margin, int first, int last)
{
    const auto inside = [&](int x) {
        for (const auto& e : edges) {
            if (!(e[0] * x + e[1] * y + e[2] >= margin))
                return false;
        }
        return true;
    };
    double from = first, to = last;
    for (const auto& e : edges) {
        const double rest = margin - e[1] * y - e[2];
        if (e[0] > 1e-12)
            from = std::max(from, std::ceil(rest / e[0]));
        else if (e[0] < -1e-12)
            to = std::min(to, std::floor(rest / e[0]));
        else if (rest > 0)
            return {first, first - 1};
    }
    if (from > to)
        return {first, first - 1};
    int a = int(from), b = int(to);
    while (a <= b && !inside(a))
        ++a;
    while (a > first && inside(a - 1))
        --a;
    while (b >= a && !inside(b))
        --b;
    while (b < last && b >= a && inside(b + 1))
        ++b;
    return {a, b};
}

float Gradient(const float* before, const float* after)
{
    return 0.5f * (*after - *before);
}

// The drawn page's pixels of strongest gradient inside the page, at least
// `margin` pixels in from its edge.
TemplatePixels PickPixels(const DrawnPage& page, const Quad& outline, double margin)
{
    // The edges as lines a x + b y + c, positive inside and in pixels.
    cv::Point2f centre(0, 0);
    for (const auto& p : outline)
        centre += p * 0.25f;
    cv::Vec3d edges[4];
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a = outline[std::size_t(k)], b = outline[std::size_t((k + 1) % 4)];
        const double length = std::max(1e-9, cv::norm(b - a));
        cv::Vec3d e((a.y - b.y) / length, (b.x - a.x) / length, 0);
        e[2] = -(e[0] * a.x + e[1] * a.y);
        edges[k] = e[0] * centre.x + e[1] * centre.y + e[2] < 0 ? -e : e;
    }
    const cv::Size size = page.fill.size();
    const cv::Point o = page.origin;
    cv::Mat strength(size, CV_32F, cv::Scalar(0));
    for (int y = 1; y < size.height - 1; ++y) {
        const auto [first, last] = RunInside(edges, o.y + y, margin, o.x + 1, o.x + size.width - 2);
        StrengthRow(page.fill.ptr<float>(y - 1), page.fill.ptr<float>(y), page.fill.ptr<float>(y + 1), first - o.x,
                    last - o.x, kFlat, strength.ptr<float>(y));
    }
    // All the candidates, or the strongest of them.
    const float* strengths = strength.ptr<float>();
    const std::size_t candidates = std::size_t(cv::countNonZero(strength));
    std::vector<std::uint32_t> chosen;
    if (candidates > kTemplatePixels) {
        chosen = Strongest(strengths, std::size_t(size.area()), kTemplatePixels);
    } else {
        for (std::size_t i = 0; i < std::size_t(size.area()); ++i) {
            if (strengths[i] > 0)
                chosen.push_back(std::uint32_t(i));
        }
    }
    TemplatePixels t;
    for (const std::uint32_t i : chosen) {
        const cv::Point p(int(i % std::uint32_t(size.width)), int(i / std::uint32_t(size.width)));
        const float* fill = page.fill.ptr<float>(p.y) + p.x;
        const float* line = page.line.ptr<float>(p.y) + p.x;
        const std::ptrdiff_t fillStep = std::ptrdiff_t(page.fill.step[0] / sizeof(float));
        const std::ptrdiff_t lineStep = std::ptrdiff_t(page.line.step[0] / sizeof(float));
        t.x.push_back(float(p.x + o.x));
        t.y.push_back(float(p.y + o.y));
        t.fill.push_back(*fill);
        t.line.push_back(*line);
        t.fillX.push_back(Gradient(fill - 1, fill + 1));
        t.fillY.push_back(Gradient(fill - fillStep, fill + fillStep));
        t.lineX.push_back(Gradient(line - 1, line + 1));
        t.lineY.push_back(Gradient(line - lineStep, line + lineStep));
    }
    return t;
}

// Centres the pixels and scales them to about one, which keeps the
// homography's normal equations well conditioned; returns that map.
cv::Matx33d Normalise(TemplatePixels& t)
{
    const std::size_t n = t.Size();
    double cx = 0, cy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        cx += t.x[i];
        cy += t.y[i];
    }
    cx /= double(n);
    cy /= double(n);
    double spread = 0;
    for (std::size_t i = 0; i < n; ++i)
        spread += (t.x[i] - cx) * (t.x[i] - cx) + (t.y[i] - cy) * (t.y[i] - cy);
    const double s = 1 / std::sqrt(std::max(1.0, spread / double(n)));
    t.nx.resize(n);
    t.ny.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        t.nx[i] = (t.x[i] - cx) * s;
        t.ny[i] = (t.y[i] - cy) * s;
    }
    return cv::Matx33d(s, 0, -s * cx, 0, s, -s * cy, 0, 0, 1);
}

cv::Matx33d Increment(const cv::Vec<double, 8>& p)
{
    return cv::Matx33d(1 + p[0], p[1], p[2], p[3], 1 + p[4], p[5], p[6], p[7], 1);
}

// The frame sampled where a warp puts the drawn page's pixels, and how
// well the drawing, fitted in appearance, explains it there.
struct Evaluation {
    std::vector<double> frame, residual, weight, magnitude;
    std::vector<char> valid;
    cv::Vec3d appearance; // the frame's grey as gain x fill + line darkness x line + offset
    double correlation = -1;
};

// Samples the frame under the pixels, and fits the frame's grey as fill +
// line darkness x line + offset by least squares over the pixels in view.
// The fills are the frame's own greys, so their gain is one.
bool SampleAndFitAppearance(const TemplatePixels& t, const cv::Mat& half, const cv::Matx33d& toFrame, Evaluation& e)
{
    const std::size_t n = t.Size();
    cv::Matx22d a = cv::Matx22d::zeros();
    cv::Vec2d b(0, 0);
    int inView = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = t.x[i], y = t.y[i];
        const double w = toFrame(2, 0) * x + toFrame(2, 1) * y + toFrame(2, 2);
        const double px = (toFrame(0, 0) * x + toFrame(0, 1) * y + toFrame(0, 2)) / w;
        const double py = (toFrame(1, 0) * x + toFrame(1, 1) * y + toFrame(1, 2)) / w;
        double& f = e.frame[i];
        e.valid[i] = Sample(half, px, py, f);
        if (!e.valid[i]) {
            f = 0;
            continue;
        }
        const cv::Vec2d v(t.line[i], 1);
        a += v * v.t();
        b += (f - t.fill[i]) * v;
        ++inView;
    }
    cv::Vec2d lineAndOffset;
    if (inView < kMinTemplatePixels || !cv::solve(a, b, lineAndOffset, cv::DECOMP_CHOLESKY))
        return false;
    e.appearance = cv::Vec3d(1, lineAndOffset[0], lineAndOffset[1]);
    return true;
}

bool Evaluate(const TemplatePixels& t, const cv::Mat& half, const cv::Matx33d& toFrame, Evaluation& e)
{
    const std::size_t n = t.Size();
    e.frame.resize(n);
    e.residual.resize(n);
    e.weight.resize(n);
    e.valid.resize(n);
    if (!SampleAndFitAppearance(t, half, toFrame, e))
        return false;
    e.magnitude.clear();
    for (std::size_t i = 0; i < n; ++i) {
        e.residual[i] = e.frame[i] - (e.appearance[0] * t.fill[i] + e.appearance[1] * t.line[i] + e.appearance[2]);
        if (e.valid[i])
            e.magnitude.push_back(std::abs(e.residual[i]));
    }
    // A Huber weight keeps what the drawing lacks (a hand, a streak of
    // crayon over a line) from pulling the fit, or from counting in how
    // well the drawing fits.
    const auto middle = e.magnitude.begin() + std::ptrdiff_t(e.magnitude.size() / 2);
    std::nth_element(e.magnitude.begin(), middle, e.magnitude.end());
    const double huber = std::max(0.5, 1.345 * 1.4826 * *middle);
    // Weighted correlation of the frame's greys with the drawing's.
    double sw = 0, sa = 0, sb = 0, saa = 0, sab = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = std::abs(e.residual[i]);
        const double w = !e.valid[i] ? 0 : r <= huber ? 1 : huber / r;
        e.weight[i] = w;
        const double fa = e.frame[i], fb = e.frame[i] - e.residual[i];
        sw += w;
        sa += w * fa;
        sb += w * fb;
        saa += w * fa * fa;
        sab += w * fa * fb;
        sbb += w * fb * fb;
    }
    e.correlation = 0;
    if (sw > 0) {
        const double va = saa - sa * sa / sw, vb = sbb - sb * sb / sw;
        if (va > 1e-9 && vb > 1e-9)
            e.correlation = (sab - sa * sb / sw) / std::sqrt(va * vb);
    }
    return true;
}

// Gauss-Newton's normal equations for the homography's eight parameters at
// an evaluation (`scale`: normalised per half-size pixel).
struct NormalEquations {
    cv::Matx<double, 8, 8> lhs;
    cv::Vec<double, 8> rhs;
};

NormalEquations Linearise(const TemplatePixels& t, const Evaluation& e, double scale)
{
    using namespace cv;
    // Summed in floats, a row of the matrix four terms at a time: the step
    // needs no more, and the correlation decides whether it is taken.
    v_float32x4 lhs[8][2], rhs[2];
    for (auto& row : lhs)
        row[0] = row[1] = v_setzero_f32();
    rhs[0] = rhs[1] = v_setzero_f32();
    const double fillGain = e.appearance[0] / scale, lineGain = e.appearance[1] / scale;
    alignas(16) float d[8];
    for (std::size_t i = 0; i < t.Size(); ++i) {
        if (!e.valid[i])
            continue;
        const double gx = fillGain * t.fillX[i] + lineGain * t.lineX[i];
        const double gy = fillGain * t.fillY[i] + lineGain * t.lineY[i];
        const double x = t.nx[i], y = t.ny[i], r = gx * x + gy * y;
        const double terms[8] = {gx * x, gx * y, gx, gy * x, gy * y, gy, -x * r, -y * r};
        for (int k = 0; k < 8; ++k)
            d[k] = float(terms[k]);
        const v_float32x4 low = v_load_aligned(d), high = v_load_aligned(d + 4);
        const float w = float(e.weight[i]);
        for (int a = 0; a < 8; ++a) {
            const v_float32x4 wa = v_setall_f32(w * d[a]);
            lhs[a][0] = v_muladd(wa, low, lhs[a][0]);
            lhs[a][1] = v_muladd(wa, high, lhs[a][1]);
        }
        const v_float32x4 wr = v_setall_f32(w * float(e.residual[i]));
        rhs[0] = v_muladd(wr, low, rhs[0]);
        rhs[1] = v_muladd(wr, high, rhs[1]);
    }
    NormalEquations n;
    alignas(16) float row[8];
    for (int a = 0; a < 8; ++a) {
        v_store_aligned(row, lhs[a][0]);
        v_store_aligned(row + 4, lhs[a][1]);
        for (int b = 0; b < 8; ++b)
            n.lhs(a, b) = row[b];
    }
    v_store_aligned(row, rhs[0]);
    v_store_aligned(row + 4, rhs[1]);
    for (int a = 0; a < 8; ++a)
        n.rhs[a] = row[a];
    return n;
}

std::optional<cv::Vec<double, 8>> DampedStep(const NormalEquations& n, double damping)
{
    cv::Matx<double, 8, 8> lhs = n.lhs;
    for (int k = 0; k < 8; ++k)
        lhs(k, k) *= 1 + damping;
    cv::Vec<double, 8> step;
    if (!cv::solve(lhs, n.rhs, step, cv::DECOMP_CHOLESKY))
        return std::nullopt;
    return step;
}

// The page's box and a margin, from an even corner, so that half-size
// pixel i lies on frame pixel 2i; empty if the pose puts the page behind
// the camera.
cv::Rect HalvableRoi(const TargetModel& target, cv::Size frame, const cv::Matx33d& pose)
{
    Quad outline;
    if (!ProjectQuad(pose, target.Corners(), outline))
        return {};
    std::vector<cv::Point2f> corners(outline.begin(), outline.end());
    cv::Rect roi = cv::boundingRect(corners);
    roi -= cv::Point(kRoiMargin, kRoiMargin);
    roi += cv::Size(2 * kRoiMargin, 2 * kRoiMargin);
    roi &= cv::Rect(cv::Point(0, 0), frame);
    return cv::Rect(roi.x & ~1, roi.y & ~1, roi.width + (roi.x & 1), roi.height + (roi.y & 1)) &
           cv::Rect(cv::Point(0, 0), frame);
}

// Sobel's gradient magnitude, in grey levels per pixel, along row `y` of a
// float image from x = first to last, written from out[0].
void SobelRow(const cv::Mat& image, int y, int first, int last, float* out)
{
    using namespace cv;
    const float* up = image.ptr<float>(y - 1);
    const float* row = image.ptr<float>(y);
    const float* down = image.ptr<float>(y + 1);
    const v_float32x4 eighth = v_setall_f32(0.125f), quarter = v_setall_f32(0.25f);
    int x = first;
    for (; x + 3 <= last; x += 4) {
        const v_float32x4 gx = (v_load(up + x + 1) - v_load(up + x - 1) + v_load(down + x + 1) - v_load(down + x - 1)) * eighth +
                               (v_load(row + x + 1) - v_load(row + x - 1)) * quarter;
        const v_float32x4 gy = (v_load(down + x - 1) - v_load(up + x - 1) + v_load(down + x + 1) - v_load(up + x + 1)) * eighth +
                               (v_load(down + x) - v_load(up + x)) * quarter;
        v_store(out + x - first, v_sqrt(v_muladd(gx, gx, gy * gy)));
    }
    for (; x <= last; ++x) {
        const float gx = (up[x + 1] - up[x - 1] + down[x + 1] - down[x - 1]) * 0.125f + (row[x + 1] - row[x - 1]) * 0.25f;
        const float gy = (down[x - 1] - up[x - 1] + down[x + 1] - up[x + 1]) * 0.125f + (down[x] - up[x]) * 0.25f;
        out[x - first] = std::sqrt(gx * gx + gy * gy);
    }
}

} // namespace

std::optional<BlurredFit> AlignBlurred(const TargetModel& target, const cv::Mat& gray, const cv::Matx33d& pose,
                                       double sigma)
{
    const cv::Rect roi = HalvableRoi(target, gray.size(), pose);
    if (roi.width < 32 || roi.height < 32)
        return std::nullopt;
    const cv::Matx33d toHalf(0.5, 0, -0.5 * roi.x, 0, 0.5, -0.5 * roi.y, 0, 0, 1);
    const cv::Matx33d toHalfRoi = toHalf * pose;
    cv::Mat half;
    cv::pyrDown(gray(roi), half);
    Quad halfOutline;
    if (!ProjectQuad(toHalfRoi, target.Corners(), halfOutline))
        return std::nullopt;
    std::vector<cv::Point2f> corners(halfOutline.begin(), halfOutline.end());
    const cv::Rect box = (cv::boundingRect(corners) + cv::Size(2, 2) - cv::Point(1, 1)) &
                         cv::Rect(cv::Point(0, 0), half.size());
    if (box.width < 3 || box.height < 3)
        return std::nullopt;
    const DrawnPage page =
        Draw(target.regions, target.halfLineMap, toHalfRoi * cv::Matx33d(2, 0, 0, 0, 2, 0, 0, 0, 1), half, box, sigma);
    TemplatePixels pixels = PickPixels(page, halfOutline, kEdgeSigmas * sigma + 2);
    if (int(pixels.Size()) < kMinTemplatePixels)
        return std::nullopt;
    const cv::Matx33d normal = Normalise(pixels);
    const cv::Matx33d denormal = normal.inv();
    const double scale = normal(0, 0);

    Evaluation best, trial;
    if (!Evaluate(pixels, half, denormal * normal, best))
        return std::nullopt;
    cv::Matx33d warp = cv::Matx33d::eye(); // normalised drawn page -> normalised frame coordinates
    NormalEquations equations = Linearise(pixels, best, scale);
    // The correlation decides: a step that lowers it is not taken, and one
    // shorter is tried from the same place, Levenberg-Marquardt fashion, so
    // the fit never ends worse than it began.
    double damping = 0;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        const std::optional<cv::Vec<double, 8>> step = DampedStep(equations, damping);
        if (!step)
            return std::nullopt;
        const cv::Matx33d increment = Increment(*step);
        double moved = 0;
        for (const auto& c : halfOutline) {
            const cv::Point2d p = Apply(normal, cv::Point2d(c));
            moved = std::max(moved, cv::norm(Apply(increment, p) - p) / scale);
        }
        if (moved < kConverged)
            break;
        const cv::Matx33d tried = warp * increment.inv();
        if (Evaluate(pixels, half, denormal * tried * normal, trial) && trial.correlation >= best.correlation) {
            warp = tried;
            std::swap(best, trial);
            equations = Linearise(pixels, best, scale);
            damping /= 10;
        } else {
            damping = std::max(kFirstDamping, damping * 10);
            if (damping > kMaxDamping)
                break;
        }
    }
    const cv::Matx33d toFrame = denormal * warp * normal;
    for (const auto& c : halfOutline) {
        if (!(cv::norm(Apply(toFrame, cv::Point2d(c)) - cv::Point2d(c)) <= kMaxCornerMove))
            return std::nullopt;
    }
    return BlurredFit{toHalf.inv() * toFrame * toHalfRoi, best.correlation, ComputeLineMap(half), toHalf};
}

double PageBlur(const TargetModel& target, const cv::Mat& gray, const cv::Matx33d& pose)
{
    constexpr double kAgain = 1.5;
    constexpr double kStrongest = 0.03;
    const cv::Rect roi = HalvableRoi(target, gray.size(), pose);
    if (roi.width < 32 || roi.height < 32)
        return 0;
    cv::Mat half;
    cv::pyrDown(gray(roi), half);
    cv::Mat image, again;
    half.convertTo(image, CV_32F);
    cv::GaussianBlur(image, again, cv::Size(0, 0), kAgain);
    // Away from the border; the least ROI leaves 12 x 12 pixels.
    const int width = half.cols - 4;
    std::vector<float> before(std::size_t(width * (half.rows - 4))), after(before.size());
    for (int y = 2; y < half.rows - 2; ++y) {
        const std::size_t row = std::size_t((y - 2) * width);
        SobelRow(image, y, 2, half.cols - 3, before.data() + row);
        SobelRow(again, y, 2, half.cols - 3, after.data() + row);
    }
    // The strongest edges.
    const std::size_t n = std::max<std::size_t>(20, std::size_t(kStrongest * double(before.size())));
    double sa = 0, sb = 0;
    for (const std::uint32_t i : Strongest(before.data(), before.size(), n)) {
        sa += before[i];
        sb += after[i];
    }
    const double r = std::min(0.99, sb / std::max(1e-9, sa));
    return kAgain * r / std::sqrt(1 - r * r);
}

} // namespace pagelift::vision
