#include "engine/ar/vision/MotionBlur.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>
#include <tuple>

namespace pagelift::vision {

namespace {

// The estimate works on the frame at half size, where a smear of up to 40
// pixels is 20 lags long, in a square around the middle that stays inside
// the frame whichever way it is turned.
constexpr int kMaxLag = 20;
constexpr int kSide = 128;
// The turned square's corners reach sqrt(2) * kSide / 2 from the middle of
// the half-size frame.
constexpr int kMinFrameSide = 2 * 182;
// An even blur, or the width of the page's lines, puts the trough at 5 to 9
// pixels in every direction, within half a pixel of each other; a smear of
// 10 pixels puts it 3 to 4 pixels further along than across.
constexpr double kMinExcess = 2.5;
constexpr double kMaxKept = 0.75;
// At the first guess of the direction, which may be 10 degrees off: smears
// of 10 pixels or more put the trough 1.8 to 10 pixels further, a cluttered
// background under 1. Frames that kept less than 0.6 are searched further
// whatever the first guess shows.
constexpr double kMinFirstExcess = 1.5;
constexpr double kMaxKeptAnywhere = 0.6;
constexpr double kRefineStep = 6 * std::numbers::pi / 180;

struct Trough {
    double length = 0; // in pixels of the full frame
    double depth = 0;
};

struct GradientEnergy {
    double xx = 0, yy = 0, xy = 0;

    double Along(double angle) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        return c * c * xx + 2 * c * s * xy + s * s * yy;
    }
};

GradientEnergy EnergyOf(const cv::Mat& dx, const cv::Mat& dy)
{
    return {dx.dot(dx), dy.dot(dy), dx.dot(dy)};
}

GradientEnergy EnergyOf(const cv::Mat& image)
{
    cv::Mat dx, dy;
    cv::Sobel(image, dx, CV_32F, 1, 0);
    cv::Sobel(image, dy, CV_32F, 0, 1);
    return EnergyOf(dx, dy);
}

// The direction, in radians, in which the fine gradients lost most against
// the coarse ones: a smear takes the fine detail along its line and leaves
// the coarse, while the page's own lines favour a direction at every scale
// alike.
double SmearDirection(const GradientEnergy& fine, const GradientEnergy& coarse)
{
    constexpr int kSteps = 90;
    double best = 0, lowest = 1e300;
    for (int i = 0; i < kSteps; ++i) {
        const double angle = i * std::numbers::pi / kSteps;
        const double kept = fine.Along(angle) / std::max(1e-9, coarse.Along(angle));
        if (kept < lowest) {
            lowest = kept;
            best = angle;
        }
    }
    return best;
}

// The second derivative along `angle` in the middle square, turned so that
// the direction runs along its rows.
cv::Mat SecondDerivativeAlong(const cv::Mat& dx, const cv::Mat& dy, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double mx = dx.cols / 2.0, my = dx.rows / 2.0, h = kSide / 2.0;
    // Square pixel (x, y) comes from the middle + (x - h) * (c, s) + (y - h) * (-s, c).
    const cv::Matx23d fromSquare(c, -s, mx - c * h + s * h, s, c, my - s * h - c * h);
    cv::Mat turnedX, turnedY, second;
    cv::warpAffine(dx, turnedX, fromSquare, cv::Size(kSide, kSide), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    cv::warpAffine(dy, turnedY, fromSquare, cv::Size(kSide, kSide), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    cv::filter2D(turnedX * c + turnedY * s, second, -1, cv::Matx13f(-0.5f, 0, 0.5f));
    return second;
}

// How much of the fine gradient energy the frame kept along `angle`, over
// how much across it: under 0.75 for smears from 6 pixels on, over 0.8 for
// sharp and evenly blurred frames.
double KeptAgainstAcross(const GradientEnergy& fine, const GradientEnergy& coarse, double angle)
{
    const auto kept = [&](double a) { return fine.Along(a) / std::max(1e-9, coarse.Along(a)); };
    return kept(angle) / std::max(1e-9, kept(angle + std::numbers::pi / 2));
}

// Where the rows correlate least with themselves some lags on, relative to
// lag 0.
Trough DeepestTrough(const cv::Mat& rows)
{
    // Clear of the filters' spread at either end of each row.
    constexpr int kMargin = 2;
    const int width = rows.cols - 2 * kMargin - kMaxLag;
    const cv::Mat from = rows(cv::Rect(kMargin, 0, width, rows.rows));
    std::vector<double> sums(kMaxLag + 1, 0);
    for (int lag = 0; lag <= kMaxLag; ++lag)
        sums[std::size_t(lag)] = from.dot(rows(cv::Rect(kMargin + lag, 0, width, rows.rows)));
    Trough trough;
    if (!(sums[0] > 0))
        return trough;
    std::size_t at = 2;
    for (std::size_t lag = 2; lag < sums.size(); ++lag) {
        if (sums[lag] < sums[at])
            at = lag;
    }
    // The bottom between the lags, from a parabola through the lowest lag
    // and its neighbours.
    double lag = double(at);
    if (at + 1 < sums.size()) {
        const double a = sums[at - 1], b = sums[at], c = sums[at + 1];
        if (a - 2 * b + c > 0)
            lag += std::clamp(0.5 * (a - c) / (a - 2 * b + c), -0.5, 0.5);
    }
    return {2 * lag, sums[at] / sums[0]};
}

// Takes the trough along `tried` if it is longer than the longest so far.
void Lengthen(Trough& longest, double& angle, const cv::Mat& dx, const cv::Mat& dy, double tried)
{
    const Trough trough = DeepestTrough(SecondDerivativeAlong(dx, dy, tried));
    if (trough.depth < 0 && trough.length > longest.length) {
        longest = trough;
        angle = tried;
    }
}

} // namespace

MotionBlur EstimateMotionBlur(const cv::Mat& gray)
{
    MotionBlur blur;
    if (gray.cols < kMinFrameSide || gray.rows < kMinFrameSide)
        return blur;
    cv::Mat half, dx, dy, quarter;
    cv::pyrDown(gray, half);
    half.convertTo(half, CV_32F);
    cv::Sobel(half, dx, CV_32F, 1, 0);
    cv::Sobel(half, dy, CV_32F, 0, 1);
    cv::pyrDown(half, quarter);
    cv::pyrDown(quarter, quarter);
    const GradientEnergy fine = EnergyOf(dx, dy), coarse = EnergyOf(quarter);
    double angle = SmearDirection(fine, coarse);
    const double kept = KeptAgainstAcross(fine, coarse, angle);
    if (kept > kMaxKept)
        return blur;
    // A frame that lost its detail only somewhat unevenly (a cluttered
    // background, say) must show its trough further along than across at
    // the first guess already; a long smear, which takes far more, may be
    // too far off its line there to show one.
    Trough along = DeepestTrough(SecondDerivativeAlong(dx, dy, angle));
    if (kept > kMaxKeptAnywhere &&
        along.length - DeepestTrough(SecondDerivativeAlong(dx, dy, angle + std::numbers::pi / 2)).length < kMinFirstExcess)
        return blur;
    // A long smear's trough fades a few degrees off its line, as the lags
    // run off the page's thin lines, and only the lines' own width is left:
    // the direction is the one with the longest trough near the first guess.
    const double first = angle;
    for (const double step : {-2 * kRefineStep, -kRefineStep, kRefineStep, 2 * kRefineStep})
        Lengthen(along, angle, dx, dy, first + step);
    const double best = angle;
    for (const double step : {-kRefineStep / 2, kRefineStep / 2})
        Lengthen(along, angle, dx, dy, best + step);
    const Trough across = DeepestTrough(SecondDerivativeAlong(dx, dy, angle + std::numbers::pi / 2));
    if (!(along.depth < 0) || along.length - across.length < kMinExcess)
        return blur;
    blur.length = float(along.length);
    blur.degrees = float(std::fmod(angle * 180 / std::numbers::pi + 360, 180.0));
    return blur;
}

cv::Mat MotionKernel(float length, float degrees)
{
    const int side = int(std::ceil(length)) | 1;
    cv::Mat kernel(side, side, CV_32F, cv::Scalar(0));
    const double a = degrees * std::numbers::pi / 180, c = (side - 1) / 2.0;
    const int steps = side * 8;
    for (int i = 0; i < steps; ++i) {
        const double t = (double(i) + 0.5) / steps - 0.5;
        const double x = c + t * length * std::cos(a), y = c + t * length * std::sin(a);
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        for (const auto& [dx, dy, w] : {std::tuple{0, 0, (1 - fx) * (1 - fy)}, std::tuple{1, 0, fx * (1 - fy)},
                                        std::tuple{0, 1, (1 - fx) * fy}, std::tuple{1, 1, fx * fy}}) {
            if (x0 + dx >= 0 && x0 + dx < side && y0 + dy >= 0 && y0 + dy < side)
                kernel.at<float>(y0 + dy, x0 + dx) += float(w);
        }
    }
    // Only the rows and columns that the line crosses, kept even about the
    // middle, so that a smear along the rows is a row filter and costs as
    // little.
    const cv::Rect crossed = cv::boundingRect(kernel > 1e-6);
    const int middle = (side - 1) / 2;
    const int wide = std::max(middle - crossed.x, crossed.br().x - 1 - middle);
    const int high = std::max(middle - crossed.y, crossed.br().y - 1 - middle);
    const cv::Mat kept = kernel(cv::Rect(middle - wide, middle - high, 2 * wide + 1, 2 * high + 1));
    return kept / cv::sum(kept)[0];
}

cv::Mat Smear(const cv::Mat& image, const MotionBlur& blur)
{
    cv::Mat smeared;
    const cv::Mat kernel = MotionKernel(blur.length, blur.degrees);
    // OpenCV filters with kernels from 11x11 up through the Fourier
    // transform, which costs more than the turns.
    if (kernel.total() < 11 * 11) {
        cv::filter2D(image, smeared, -1, kernel);
        return smeared;
    }
    // Turned by the smear's direction about the middle, into a canvas that
    // holds all of the turned image.
    const double a = blur.degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const cv::Size canvas(int(std::ceil(std::abs(c) * image.cols + std::abs(s) * image.rows)),
                          int(std::ceil(std::abs(s) * image.cols + std::abs(c) * image.rows)));
    const cv::Point2d from(image.cols / 2.0, image.rows / 2.0), to(canvas.width / 2.0, canvas.height / 2.0);
    // Canvas pixel q comes from the image at from + R(a) (q - to): the
    // canvas's rows run along the smear.
    const cv::Matx23d fromCanvas(c, -s, from.x - c * to.x + s * to.y, s, c, from.y - s * to.x - c * to.y);
    cv::Mat turned;
    cv::warpAffine(image, turned, fromCanvas, canvas, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    cv::filter2D(turned, turned, -1, MotionKernel(blur.length, 0));
    cv::warpAffine(turned, smeared, fromCanvas, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    return smeared;
}

} // namespace pagelift::vision
