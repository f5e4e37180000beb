#include "engine/ar/vision/BlurredAlignment.h"

#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/LineMap.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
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
constexpr int kTemplatePixels = 1200;
constexpr int kMinTemplatePixels = 150;
constexpr int kMaxIterations = 20;
constexpr double kConverged = 0.02;   // half-size pixels a corner still moves
constexpr double kMaxCornerMove = 12; // half-size pixels; further, the fit ran off
constexpr double kFirstDamping = 0.01;
constexpr double kMaxDamping = 100;

struct TemplatePixel {
    cv::Point2d at;     // half-size ROI pixels
    cv::Point2d normal; // the same, centred and scaled
    double fill, line;  // the drawn page's two parts: filled regions, and the lines alone
    cv::Point2d fillGradient, lineGradient;
};

// Bilinear sample of an 8-bit image; false outside.
bool Sample(const cv::Mat& image, cv::Point2d p, double& value)
{
    if (!(p.x >= 0 && p.y >= 0 && p.x < image.cols - 1 && p.y < image.rows - 1))
        return false;
    const int x = int(p.x), y = int(p.y);
    const double fx = p.x - x, fy = p.y - y;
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

// The page drawn as the frame shows it, in two parts: the regions filled
// with the frame's mean grey inside each (`fill`, dark where the lines are),
// and the lines alone (`line`, 0 to 1); the frame's lines are as dark as some
// mix of the two says, which the fit finds.
struct DrawnPage {
    cv::Mat fill, line; // CV_32F, blurred
};

DrawnPage Draw(const PageRegions& regions, const cv::Mat& halfLineMap, const cv::Matx33d& fromHalfReference,
               const cv::Mat& half, double sigma)
{
    const cv::Size size = half.size();
    const int outside = regions.count + 1;
    cv::Mat labels, lines;
    cv::warpPerspective(regions.labels, labels, fromHalfReference, size, cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                        cv::Scalar(outside | PageRegions::kCore));
    // A page seen small has its lines drawn from the quarter-size map, so
    // thin lines are not lost between the samples.
    const double area = std::abs(cv::determinant(cv::Matx22d(fromHalfReference(0, 0), fromHalfReference(0, 1),
                                                             fromHalfReference(1, 0), fromHalfReference(1, 1))));
    const bool quarter = std::sqrt(area) < kQuarterBelow * std::abs(fromHalfReference(2, 2));
    cv::warpPerspective(quarter ? regions.quarterLines : halfLineMap, lines,
                        quarter ? fromHalfReference * cv::Matx33d(2, 0, 0, 0, 2, 0, 0, 0, 1) : fromHalfReference, size,
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    std::vector<double> sum(std::size_t(outside) + 1, 0), count(std::size_t(outside) + 1, 0);
    for (int y = 0; y < size.height; ++y) {
        const unsigned short* l = labels.ptr<unsigned short>(y);
        const unsigned char* g = half.ptr<unsigned char>(y);
        for (int x = 0; x < size.width; ++x) {
            // Pixels on or near the lines give the lines their own grey:
            // what lies there, crayon run over the lines and all.
            const int label = l[x] & PageRegions::kCore ? l[x] & ~PageRegions::kCore : 0;
            sum[std::size_t(label)] += g[x];
            count[std::size_t(label)] += 1;
        }
    }
    double pageSum = 0, pageCount = 0;
    for (int l = 1; l < outside; ++l) {
        pageSum += sum[std::size_t(l)];
        pageCount += count[std::size_t(l)];
    }
    const double pageMean = pageCount > 0 ? pageSum / pageCount : 128;
    std::vector<float> grey(std::size_t(outside) + 1);
    for (std::size_t l = 0; l < grey.size(); ++l)
        grey[l] = float(count[l] >= 4 ? sum[l] / count[l] : pageMean);
    DrawnPage page{cv::Mat(size, CV_32F), cv::Mat(size, CV_32F)};
    for (int y = 0; y < size.height; ++y) {
        const unsigned short* l = labels.ptr<unsigned short>(y);
        const unsigned char* d = lines.ptr<unsigned char>(y);
        float* f = page.fill.ptr<float>(y);
        float* o = page.line.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            o[x] = d[x] / 255.f;
            f[x] = grey[l[x] & ~PageRegions::kCore] * (1 - o[x]);
        }
    }
    // Three sigmas each side hold all but a few thousandths of the blur.
    const int side = 2 * int(std::ceil(3 * sigma)) + 1;
    cv::GaussianBlur(page.fill, page.fill, cv::Size(side, side), sigma);
    cv::GaussianBlur(page.line, page.line, cv::Size(side, side), sigma);
    return page;
}

// Central difference of a float image.
cv::Point2d Gradient(const cv::Mat& image, int x, int y)
{
    const float* row = image.ptr<float>(y);
    return {0.5 * (row[x + 1] - row[x - 1]), 0.5 * (image.ptr<float>(y + 1)[x] - image.ptr<float>(y - 1)[x])};
}

// The drawn page's pixels of strongest gradient inside the page, at least
// `margin` pixels in from its edge.
std::vector<TemplatePixel> PickPixels(const DrawnPage& page, const Quad& outline, double margin)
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
    std::vector<std::pair<float, cv::Point>> strong;
    for (int y = 1; y < page.fill.rows - 1; ++y) {
        for (int x = 1; x < page.fill.cols - 1; ++x) {
            bool inside = true;
            for (const auto& e : edges)
                inside = inside && e[0] * x + e[1] * y + e[2] >= margin;
            if (!inside)
                continue;
            const cv::Point2d g = Gradient(page.fill, x, y);
            const float m = float(g.dot(g));
            if (m > 0.01f)
                strong.push_back({m, {x, y}});
        }
    }
    if (int(strong.size()) > kTemplatePixels) {
        std::nth_element(strong.begin(), strong.begin() + kTemplatePixels, strong.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        strong.resize(kTemplatePixels);
    }
    std::vector<TemplatePixel> pixels;
    for (const auto& [m, p] : strong) {
        TemplatePixel t;
        t.at = cv::Point2d(p);
        t.fill = page.fill.at<float>(p);
        t.line = page.line.at<float>(p);
        t.fillGradient = Gradient(page.fill, p.x, p.y);
        t.lineGradient = Gradient(page.line, p.x, p.y);
        pixels.push_back(t);
    }
    return pixels;
}

// Centres the pixels and scales them to about one, which keeps the
// homography's normal equations well conditioned; returns that map.
cv::Matx33d Normalise(std::vector<TemplatePixel>& pixels)
{
    cv::Point2d centre(0, 0);
    for (const auto& t : pixels)
        centre += t.at;
    centre *= 1.0 / double(pixels.size());
    double spread = 0;
    for (const auto& t : pixels)
        spread += (t.at.x - centre.x) * (t.at.x - centre.x) + (t.at.y - centre.y) * (t.at.y - centre.y);
    const double s = 1 / std::sqrt(std::max(1.0, spread / double(pixels.size())));
    for (auto& t : pixels)
        t.normal = (t.at - centre) * s;
    return cv::Matx33d(s, 0, -s * centre.x, 0, s, -s * centre.y, 0, 0, 1);
}

cv::Matx33d Increment(const cv::Vec<double, 8>& p)
{
    return cv::Matx33d(1 + p[0], p[1], p[2], p[3], 1 + p[4], p[5], p[6], p[7], 1);
}

// The frame's grey as fill + line darkness x line + offset, by least
// squares over the pixels in view. The fills are the frame's own greys, so
// their gain is one.
bool FitAppearance(const std::vector<TemplatePixel>& pixels, const std::vector<double>& frame,
                   const std::vector<char>& valid, cv::Vec3d& appearance)
{
    cv::Matx22d a = cv::Matx22d::zeros();
    cv::Vec2d b(0, 0);
    int n = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!valid[i])
            continue;
        const cv::Vec2d v(pixels[i].line, 1);
        a += v * v.t();
        b += (frame[i] - pixels[i].fill) * v;
        ++n;
    }
    cv::Vec2d lineAndOffset;
    if (n < kMinTemplatePixels || !cv::solve(a, b, lineAndOffset, cv::DECOMP_CHOLESKY))
        return false;
    appearance = cv::Vec3d(1, lineAndOffset[0], lineAndOffset[1]);
    return true;
}

// Weighted correlation of the frame's greys with the drawing's.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& weight)
{
    double n = 0, sa = 0, sb = 0, saa = 0, sab = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double w = weight[i];
        n += w;
        sa += w * a[i];
        sb += w * b[i];
        saa += w * a[i] * a[i];
        sab += w * a[i] * b[i];
        sbb += w * b[i] * b[i];
    }
    if (!(n > 0))
        return 0;
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va > 1e-9 && vb > 1e-9 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0;
}


// The frame sampled where a warp puts the drawn page's pixels, and how
// well the drawing, fitted in appearance, explains it there.
struct Evaluation {
    std::vector<double> frame, model, residual, weight;
    std::vector<char> valid;
    cv::Vec3d appearance;
    double correlation = -1;
};

bool Evaluate(const std::vector<TemplatePixel>& pixels, const cv::Mat& half, const cv::Matx33d& toFrame, Evaluation& e)
{
    const std::size_t n = pixels.size();
    e.frame.resize(n);
    e.model.resize(n);
    e.residual.resize(n);
    e.weight.resize(n);
    e.valid.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        e.valid[i] = Sample(half, Apply(toFrame, pixels[i].at), e.frame[i]);
    if (!FitAppearance(pixels, e.frame, e.valid, e.appearance))
        return false;
    std::vector<double> magnitude;
    for (std::size_t i = 0; i < n; ++i) {
        e.model[i] = e.appearance[0] * pixels[i].fill + e.appearance[1] * pixels[i].line + e.appearance[2];
        e.residual[i] = e.frame[i] - e.model[i];
        if (e.valid[i])
            magnitude.push_back(std::abs(e.residual[i]));
    }
    // A Huber weight keeps what the drawing lacks (a hand, a streak of
    // crayon over a line) from pulling the fit, or from counting in how
    // well the drawing fits.
    std::nth_element(magnitude.begin(), magnitude.begin() + magnitude.size() / 2, magnitude.end());
    const double huber = std::max(0.5, 1.345 * 1.4826 * magnitude[magnitude.size() / 2]);
    for (std::size_t i = 0; i < n; ++i)
        e.weight[i] = !e.valid[i] ? 0 : std::abs(e.residual[i]) <= huber ? 1 : huber / std::abs(e.residual[i]);
    e.correlation = Correlation(e.frame, e.model, e.weight);
    return true;
}

// Gauss-Newton's normal equations for the homography's eight parameters at
// an evaluation (`scale`: normalised per half-size pixel).
struct NormalEquations {
    cv::Matx<double, 8, 8> lhs;
    cv::Vec<double, 8> rhs;
};

NormalEquations Linearise(const std::vector<TemplatePixel>& pixels, const Evaluation& e, double scale)
{
    NormalEquations n{cv::Matx<double, 8, 8>::zeros(), cv::Vec<double, 8>::all(0)};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!e.valid[i])
            continue;
        const auto& t = pixels[i];
        const cv::Point2d g = (e.appearance[0] * t.fillGradient + e.appearance[1] * t.lineGradient) / scale;
        const double x = t.normal.x, y = t.normal.y, r = g.x * x + g.y * y;
        const double d[8] = {g.x * x, g.x * y, g.x, g.y * x, g.y * y, g.y, -x * r, -y * r};
        const double w = e.weight[i];
        for (int a = 0; a < 8; ++a) {
            const double wa = w * d[a];
            n.rhs[a] += wa * e.residual[i];
            for (int b = a; b < 8; ++b)
                n.lhs(a, b) += wa * d[b];
        }
    }
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < a; ++b)
            n.lhs(a, b) = n.lhs(b, a);
    }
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
    const DrawnPage page =
        Draw(target.regions, target.halfLineMap, toHalfRoi * cv::Matx33d(2, 0, 0, 0, 2, 0, 0, 0, 1), half, sigma);
    std::vector<TemplatePixel> pixels = PickPixels(page, halfOutline, kEdgeSigmas * sigma + 2);
    if (int(pixels.size()) < kMinTemplatePixels)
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
    cv::Mat ax, ay, bx, by;
    cv::Sobel(image, ax, CV_32F, 1, 0, 3, 1.0 / 8);
    cv::Sobel(image, ay, CV_32F, 0, 1, 3, 1.0 / 8);
    cv::Sobel(again, bx, CV_32F, 1, 0, 3, 1.0 / 8);
    cv::Sobel(again, by, CV_32F, 0, 1, 3, 1.0 / 8);
    cv::Mat a, b;
    cv::magnitude(ax, ay, a);
    cv::magnitude(bx, by, b);
    std::vector<std::pair<float, float>> edges;
    for (int y = 2; y < a.rows - 2; ++y) {
        for (int x = 2; x < a.cols - 2; ++x)
            edges.push_back({a.at<float>(y, x), b.at<float>(y, x)});
    }
    if (edges.size() < 100)
        return 0;
    const std::size_t n = std::max<std::size_t>(20, std::size_t(kStrongest * double(edges.size())));
    std::nth_element(edges.begin(), edges.begin() + n, edges.end(),
                     [](const auto& l, const auto& r) { return l.first > r.first; });
    double sa = 0, sb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sa += edges[i].first;
        sb += edges[i].second;
    }
    const double r = std::min(0.99, sb / std::max(1e-9, sa));
    return kAgain * r / std::sqrt(1 - r * r);
}


} // namespace pagelift::vision
