#include "engine/ar/vision/PatchSearch.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

namespace pagelift::vision {

namespace {

constexpr int kHalfSide = 5;
constexpr int kSide = 2 * kHalfSide + 1;
constexpr int kArea = kSide * kSide;
constexpr int kShifts = 2 * kPatchReach + 1;
constexpr float kMinScore = 0.3f;

using Patch = std::array<float, kArea>;

float Bilinear(const cv::Mat& image, float x, float y)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= image.cols || y0 + 1 >= image.rows)
        return 0;
    const float fx = x - float(x0), fy = y - float(y0);
    const std::uint8_t* top = image.ptr<std::uint8_t>(y0) + x0;
    const std::uint8_t* bottom = top + image.step[0];
    return (1 - fy) * ((1 - fx) * top[0] + fx * top[1]) + fy * ((1 - fx) * bottom[0] + fx * bottom[1]);
}

// The reference's lines as the pose shows them around `centre`, zero mean
// and unit length; false when there are no lines to align on.
bool DrawPatch(const cv::Mat& reference, const cv::Matx33d& toReference, cv::Point centre, Patch& patch)
{
    float sum = 0;
    for (int v = 0; v < kSide; ++v) {
        for (int u = 0; u < kSide; ++u) {
            const double x = centre.x + u - kHalfSide, y = centre.y + v - kHalfSide;
            const double w = toReference(2, 0) * x + toReference(2, 1) * y + toReference(2, 2);
            const double rx = (toReference(0, 0) * x + toReference(0, 1) * y + toReference(0, 2)) / w;
            const double ry = (toReference(1, 0) * x + toReference(1, 1) * y + toReference(1, 2)) / w;
            patch[std::size_t(v * kSide + u)] = Bilinear(reference, float(rx), float(ry));
            sum += patch[std::size_t(v * kSide + u)];
        }
    }
    const float mean = sum / kArea;
    float squares = 0;
    for (float& value : patch) {
        value -= mean;
        squares += value * value;
    }
    // Less than a faint line's worth of variation: nothing to align on.
    if (squares < kArea * 16.f)
        return false;
    const float scale = 1 / std::sqrt(squares);
    for (float& value : patch)
        value *= scale;
    return true;
}

// Normalised correlation of the patch with the lines whose top-left corner
// is `corner`.
float Score(const Patch& patch, const cv::Mat& lines, cv::Point corner)
{
    float sum = 0, squares = 0, product = 0;
    for (int v = 0; v < kSide; ++v) {
        const std::uint8_t* row = lines.ptr<std::uint8_t>(corner.y + v) + corner.x;
        const float* p = patch.data() + v * kSide;
        for (int u = 0; u < kSide; ++u) {
            const float value = row[u];
            sum += value;
            squares += value * value;
            product += value * p[u];
        }
    }
    // The patch has zero mean, so the lines' mean drops out of the product.
    const float spread = squares - sum * sum / kArea;
    return spread > 1e-3f ? product / std::sqrt(spread) : 0;
}

// Where the peak of three scores lies, between -0.5 and 0.5 of a step.
float PeakOffset(float before, float at, float after)
{
    const float curve = before - 2 * at + after;
    return curve < 0 ? std::clamp(0.5f * (before - after) / curve, -0.5f, 0.5f) : 0;
}

} // namespace

PatchSearchResult SearchPatches(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
                   const cv::Mat& lines, std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found)
{
    // A page seen small is drawn from the half-size reference, so its thin
    // lines are not lost between the samples.
    const double scale = std::sqrt(std::abs(toLines(0, 0) * toLines(1, 1) - toLines(0, 1) * toLines(1, 0))) /
                         std::abs(toLines(2, 2));
    const bool half = scale < 0.7;
    const cv::Mat& drawn = half ? halfReferenceLines : referenceLines;
    const cv::Matx33d toReference =
        (half ? cv::Matx33d(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1) : cv::Matx33d::eye()) * toLines.inv();
    constexpr int kBorder = kHalfSide + kPatchReach;
    std::size_t kept = 0;
    PatchSearchResult result;
    float scoreSum = 0;
    found.clear();
    Patch patch;
    std::array<float, kShifts * kShifts> scores;
    for (const cv::Point2f& point : reference) {
        const cv::Vec3d q = toLines * cv::Vec3d(point.x, point.y, 1);
        const cv::Point2f predicted(float(q[0] / q[2]), float(q[1] / q[2]));
        const cv::Point centre(int(std::lround(predicted.x)), int(std::lround(predicted.y)));
        if (!(q[2] > 0) || centre.x < kBorder || centre.y < kBorder || centre.x >= lines.cols - kBorder ||
            centre.y >= lines.rows - kBorder || !DrawPatch(drawn, toReference, centre, patch))
            continue;
        ++result.candidates;
        int best = 0;
        for (int dy = 0; dy < kShifts; ++dy) {
            for (int dx = 0; dx < kShifts; ++dx) {
                const int at = dy * kShifts + dx;
                scores[std::size_t(at)] =
                    Score(patch, lines, centre + cv::Point(dx - kPatchReach - kHalfSide, dy - kPatchReach - kHalfSide));
                if (scores[std::size_t(at)] > scores[std::size_t(best)])
                    best = at;
            }
        }
        const int bx = best % kShifts, by = best / kShifts;
        if (scores[std::size_t(best)] < kMinScore || bx == 0 || by == 0 || bx == kShifts - 1 || by == kShifts - 1)
            continue;
        const auto s = [&](int x, int y) { return scores[std::size_t(y * kShifts + x)]; };
        const cv::Point2f shift(float(bx - kPatchReach) + PeakOffset(s(bx - 1, by), s(bx, by), s(bx + 1, by)),
                                float(by - kPatchReach) + PeakOffset(s(bx, by - 1), s(bx, by), s(bx, by + 1)));
        scoreSum += scores[std::size_t(best)];
        reference[kept++] = point;
        found.push_back(predicted + shift);
    }
    reference.resize(kept);
    result.meanScore = kept ? scoreSum / float(kept) : 0;
    return result;
}

} // namespace pagelift::vision
