#include "engine/ar/vision/PatchSearch.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace pagelift::vision {

namespace {

constexpr int kHalfSide = 5;
constexpr int kSide = 2 * kHalfSide + 1;
constexpr int kArea = kSide * kSide;
constexpr int kMaxShifts = 2 * kSmearedPatchReach + 1;
constexpr float kMinScore = 0.3f;
// Half of the line map's kernel: its closing keeps of the frame's darkness
// only what is narrower than that kernel.
constexpr int kOpenReach = 3;

using Patch = std::array<float, kArea>;
// A smeared patch before the closing takes its margin.
constexpr int kSmearedSide = kSide + 4 * kOpenReach;
constexpr int kSmearedWidth = (kSmearedSide + 3) / 4 * 4;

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

// Whether every pixel of the box of `size` at `corner` falls where the
// reference can be sampled between four pixels. The pose takes the box to a
// convex quadrilateral, so its corners tell.
bool SampledInside(const cv::Mat& reference, const cv::Matx33d& toReference, cv::Point corner, cv::Size size)
{
    for (const cv::Point& at : {corner, corner + cv::Point(size.width - 1, 0), corner + cv::Point(0, size.height - 1),
                                corner + cv::Point(size.width - 1, size.height - 1)}) {
        const cv::Vec3d q = toReference * cv::Vec3d(at.x, at.y, 1);
        if (!(q[2] > 0) || !(q[0] >= 0 && q[1] >= 0 && q[0] < (reference.cols - 1.01) * q[2] &&
                             q[1] < (reference.rows - 1.01) * q[2]))
            return false;
    }
    return true;
}

// A row of the reference drawn as a pose shows it, four pixels at a time:
// where each pixel falls in the reference, then its four neighbours
// gathered, then the bilinear samples. Each lane works as a pixel drawn
// alone would, so the drawing is the same to the last bit.
class RowDrawer {
public:
    // Where the pixels from `start` on across the row fall. Along the row
    // the pose's numerators and denominator each grow by a fixed step.
    void Map(const cv::Matx33d& toReference, cv::Point start, int width)
    {
        using namespace cv;
        width_ = width;
        const std::size_t padded = std::size_t(width + 3) / 4 * 4;
        for (auto* values : {&nx_, &ny_, &w_})
            values->resize(padded);
        for (auto* values : {&x_, &y_, &fx_, &fy_})
            values->resize(padded);
        for (auto* values : {&column_, &row_, &topLeft_, &topRight_, &bottomLeft_, &bottomRight_})
            values->resize(padded);
        const double x = start.x, y = start.y;
        double nx = toReference(0, 0) * x + toReference(0, 1) * y + toReference(0, 2);
        double ny = toReference(1, 0) * x + toReference(1, 1) * y + toReference(1, 2);
        double w = toReference(2, 0) * x + toReference(2, 1) * y + toReference(2, 2);
        for (std::size_t u = 0; u < padded; ++u) {
            nx_[u] = nx, ny_[u] = ny, w_[u] = w;
            nx += toReference(0, 0);
            ny += toReference(1, 0);
            w += toReference(2, 0);
        }
        const v_float64x2 one = v_setall_f64(1.);
        for (std::size_t u = 0; u < padded; u += 4) {
            const v_float64x2 scale0 = one / v_load(w_.data() + u), scale1 = one / v_load(w_.data() + u + 2);
            const v_float32x4 rx = v_cvt_f32(v_load(nx_.data() + u) * scale0, v_load(nx_.data() + u + 2) * scale1);
            const v_float32x4 ry = v_cvt_f32(v_load(ny_.data() + u) * scale0, v_load(ny_.data() + u + 2) * scale1);
            const v_int32x4 column = v_trunc(rx), row = v_trunc(ry);
            v_store(x_.data() + u, rx);
            v_store(y_.data() + u, ry);
            v_store(column_.data() + u, column);
            v_store(row_.data() + u, row);
            v_store(fx_.data() + u, rx - v_cvt_f32(column));
            v_store(fy_.data() + u, ry - v_cvt_f32(row));
        }
    }

    // The row drawn from `image`, which holds every pixel of it and the
    // pixels right of and below each (`SampledInside`); four pixels or more.
    void DrawInside(const cv::Mat& image, float* out)
    {
        using namespace cv;
        for (std::size_t u = 0; u < std::size_t(width_); ++u) {
            const std::uint8_t* top = image.ptr<std::uint8_t>(row_[u]) + column_[u];
            const std::uint8_t* bottom = top + image.step[0];
            topLeft_[u] = top[0];
            topRight_[u] = top[1];
            bottomLeft_[u] = bottom[0];
            bottomRight_[u] = bottom[1];
        }
        // The last four overlap the others if need be.
        const v_float32x4 one = v_setall_f32(1.f);
        for (int u = 0;; u += 4) {
            u = std::min(u, width_ - 4);
            const v_float32x4 fx = v_load(fx_.data() + u), fy = v_load(fy_.data() + u);
            const v_float32x4 restX = one - fx;
            const v_float32x4 top =
                restX * v_cvt_f32(v_load(topLeft_.data() + u)) + fx * v_cvt_f32(v_load(topRight_.data() + u));
            const v_float32x4 bottom =
                restX * v_cvt_f32(v_load(bottomLeft_.data() + u)) + fx * v_cvt_f32(v_load(bottomRight_.data() + u));
            v_store(out + u, (one - fy) * top + fy * bottom);
            if (u == width_ - 4)
                return;
        }
    }

    // The row drawn from `image` with a check at each pixel: black off it.
    void Draw(const cv::Mat& image, float* out) const
    {
        for (std::size_t u = 0; u < std::size_t(width_); ++u)
            out[u] = Bilinear(image, x_[u], y_[u]);
    }

private:
    int width_ = 0;
    std::vector<double> nx_, ny_, w_;
    std::vector<float> x_, y_, fx_, fy_;
    std::vector<std::int32_t> column_, row_, topLeft_, topRight_, bottomLeft_, bottomRight_;
};

// The reference's lines as the pose shows them in a box of `size` whose
// top-left corner is `corner`, row by row. A box that falls inside the
// reference, as nearly all do, is drawn without a check at each pixel.
void Draw(const cv::Mat& reference, const cv::Matx33d& toReference, cv::Point corner, cv::Size size, float* out,
          RowDrawer& row)
{
    const bool inside = SampledInside(reference, toReference, corner, size);
    for (int v = 0; v < size.height; ++v, out += size.width) {
        row.Map(toReference, corner + cv::Point(0, v), size.width);
        if (inside)
            row.DrawInside(reference, out);
        else
            row.Draw(reference, out);
    }
}

// Less than a faint line's worth of variation: nothing to align on.
constexpr float kMinSquares = kArea * 16.f;

// Zero mean and unit length; false when the sum of squares about the mean
// is under `minSquares`.
bool Normalise(Patch& patch, float minSquares = kMinSquares)
{
    float sum = 0;
    for (const float value : patch)
        sum += value;
    const float mean = sum / kArea;
    float squares = 0;
    for (float& value : patch) {
        value -= mean;
        squares += value * value;
    }
    if (!(squares >= minSquares))
        return false;
    const float scale = 1 / std::sqrt(squares);
    for (float& value : patch)
        value *= scale;
    return true;
}

// Draws the reference's patches as a smeared frame shows them: the smear,
// and then the line map's closing, which keeps only a smeared line's
// middle. The patch is drawn with a margin that the smear and the closing
// use up.
class PatchDrawer {
public:
    explicit PatchDrawer(const MotionBlur& smear) : smeared_(smear.Smeared())
    {
        if (!smeared_)
            return;
        const cv::Mat kernel = MotionKernel(smear.length, smear.degrees);
        smearReach_ = cv::Point(kernel.cols / 2, kernel.rows / 2);
        for (int y = 0; y < kernel.rows; ++y) {
            for (int x = 0; x < kernel.cols; ++x) {
                if (const float w = kernel.at<float>(y, x); w > 0)
                    taps_.push_back({x - smearReach_.x, y - smearReach_.y, w});
            }
        }
        // The smear uses up a margin across the rows and down the columns as
        // far as it reaches either way, the closing its own on every side.
        margin_ = smearReach_ + cv::Point(2 * kOpenReach, 2 * kOpenReach);
        drawnSize_ = cv::Size(kSmearedWidth + 2 * smearReach_.x, kSmearedSide + 2 * smearReach_.y);
        drawn_.resize(std::size_t(drawnSize_.area()));
        for (Tap& tap : taps_)
            tap.offset = tap.dy * drawnSize_.width + tap.dx;
    }

    bool operator()(const cv::Mat& reference, const cv::Matx33d& toReference, cv::Point centre, Patch& patch)
    {
        if (!smeared_) {
            Draw(reference, toReference, centre - cv::Point(kHalfSide, kHalfSide), {kSide, kSide}, patch.data(), row_);
            return Normalise(patch);
        }
        Draw(reference, toReference, centre - cv::Point(kHalfSide, kHalfSide) - margin_, drawnSize_, drawn_.data(),
             row_);
        // Whether there are lines to align on is judged before the smear,
        // which leaves even a clear line faint.
        for (int v = 0; v < kSide; ++v)
            std::copy_n(drawn_.data() + (v + margin_.y) * drawnSize_.width + margin_.x, kSide, patch.data() + v * kSide);
        if (!Normalise(patch))
            return false;
        Smear();
        TakeOutLines(patch);
        return Normalise(patch, 1e-3f);
    }

private:
    // The drawn box smeared; what is left is the patch with the closing's
    // margin, and a column or so more on the right that makes its rows
    // whole vectors.
    void Smear()
    {
        smearedPatch_.resize(std::size_t(kSmearedWidth * kSmearedSide));
        for (int y = 0; y < kSmearedSide; ++y) {
            const float* row = drawn_.data() + (y + smearReach_.y) * drawnSize_.width + smearReach_.x;
            for (int x = 0; x < kSmearedWidth; x += 4) {
                cv::v_float32x4 sum = cv::v_setzero_f32();
                for (const Tap& tap : taps_)
                    sum += cv::v_setall_f32(tap.weight) * cv::v_load(row + tap.offset + x);
                cv::v_store(smearedPatch_.data() + y * kSmearedWidth + x, sum);
            }
        }
    }

    // The smeared lines less their opening (the darkness that a square of
    // the line map's kernel fits under), which is what the line map's closing
    // leaves of them.
    void TakeOutLines(Patch& patch)
    {
        // The lowest or highest of 2 * kOpenReach + 1 values across the rows
        // or down the columns; the result is smaller by that on its axis.
        const auto pass = [](const std::vector<float>& in, cv::Size size, bool across, bool lowest,
                             std::vector<float>& out) {
            constexpr int reach = kOpenReach;
            const cv::Size result(size.width - (across ? 2 * reach : 0), size.height - (across ? 0 : 2 * reach));
            out.resize(std::size_t(result.area()));
            const int step = across ? 1 : size.width;
            for (int y = 0; y < result.height; ++y) {
                int x = 0;
                for (; x + 4 <= result.width; x += 4) {
                    const float* from = in.data() + y * size.width + x;
                    cv::v_float32x4 best = cv::v_load(from);
                    for (int k = 1; k <= 2 * reach; ++k)
                        best = lowest ? cv::v_min(best, cv::v_load(from + k * step)) : cv::v_max(best, cv::v_load(from + k * step));
                    cv::v_store(out.data() + y * result.width + x, best);
                }
                for (; x < result.width; ++x) {
                    const float* from = in.data() + y * size.width + x;
                    float best = *from;
                    for (int k = 1; k <= 2 * reach; ++k)
                        best = lowest ? std::min(best, from[k * step]) : std::max(best, from[k * step]);
                    out[std::size_t(y * result.width + x)] = best;
                }
            }
            return result;
        };
        cv::Size size = pass(smearedPatch_, {kSmearedWidth, kSmearedSide}, true, true, across_);
        size = pass(across_, size, false, true, down_);
        size = pass(down_, size, true, false, across_);
        size = pass(across_, size, false, false, down_);
        for (int v = 0; v < kSide; ++v) {
            for (int u = 0; u < kSide; ++u) {
                patch[std::size_t(v * kSide + u)] =
                    smearedPatch_[std::size_t((v + 2 * kOpenReach) * kSmearedWidth + u + 2 * kOpenReach)] -
                    down_[std::size_t(v * size.width + u)];
            }
        }
    }

    struct Tap {
        int dx, dy;
        float weight;
        int offset = 0; // of the pixel it takes in the drawn box
    };

    bool smeared_;
    std::vector<Tap> taps_;
    cv::Point smearReach_{0, 0}; // across the rows and down the columns
    cv::Point margin_{0, 0};
    cv::Size drawnSize_;
    std::vector<float> drawn_, smearedPatch_, across_, down_;
    RowDrawer row_;
};

// The correlation from the sums over the lines under the patch. The patch
// has zero mean, so the lines' mean drops out of the product.
float Correlation(float sum, float squares, float product)
{
    const float spread = squares - sum * sum / kArea;
    return spread > 1e-3f ? product / std::sqrt(spread) : 0;
}

// The frame's lines under a patch at every shift up to `reach` around a
// point, converted once for all the shifts' scores.
class LinesAround {
public:
    void Load(const cv::Mat& lines, cv::Point centre, int reach)
    {
        reach_ = reach;
        side_ = kSide + 2 * reach;
        const cv::Point corner = centre - cv::Point(kHalfSide + reach, kHalfSide + reach);
        for (int v = 0; v < side_; ++v)
            std::copy_n(lines.ptr<std::uint8_t>(corner.y + v) + corner.x, side_, values_.begin() + v * side_);
    }

    int Reach() const { return reach_; }
    // The patch's first row's lines at a shift; the next rows follow
    // `Step()` apart.
    const float* At(int dx, int dy) const { return values_.data() + (dy + reach_) * side_ + dx + reach_; }
    int Step() const { return side_; }

private:
    static constexpr int kMaxSide = kSide + 2 * kSmearedPatchReach;
    std::array<float, kMaxSide * kMaxSide> values_;
    int reach_ = 0, side_ = 0;
};

// Normalised correlation of the patch with the lines at four shifts side by
// side, from `dx` on across, one in each lane of OpenCV's vector types.
void ScoreFour(const Patch& patch, const LinesAround& lines, int dx, int dy, float* out)
{
    cv::v_float32x4 sum = cv::v_setzero_f32(), squares = cv::v_setzero_f32(), product = cv::v_setzero_f32();
    for (int v = 0; v < kSide; ++v) {
        const float* row = lines.At(dx, dy) + v * lines.Step();
        const float* p = patch.data() + v * kSide;
        for (int u = 0; u < kSide; ++u) {
            const cv::v_float32x4 value = cv::v_load(row + u);
            sum += value;
            squares += value * value;
            product += value * cv::v_setall_f32(p[u]);
        }
    }
    std::array<float, 4> sums, squareSums, products;
    cv::v_store(sums.data(), sum);
    cv::v_store(squareSums.data(), squares);
    cv::v_store(products.data(), product);
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = Correlation(sums[k], squareSums[k], products[k]);
}

// Where the peak of three scores lies, between -0.5 and 0.5 of a step.
float PeakOffset(float before, float at, float after)
{
    const float curve = before - 2 * at + after;
    return curve < 0 ? std::clamp(0.5f * (before - after) / curve, -0.5f, 0.5f) : 0;
}

struct Match {
    cv::Point2f at;
    float score;
};

// The score at every shift, row by row; NaN where not worked out.
using Scores = std::array<float, kMaxShifts * kMaxShifts>;

float* ScoresAt(const LinesAround& lines, int dx, int dy, Scores& scores)
{
    const int reach = lines.Reach();
    return scores.data() + (dy + reach) * (2 * reach + 1) + dx + reach;
}

// The scores at the shifts `from` to `to` (four or more) across the rows,
// `dy` down, four at a time; the last four overlap the others if need be.
void ScoreAcross(const Patch& patch, const LinesAround& lines, int dy, int from, int to, Scores& scores)
{
    for (int dx = from;; dx += 4) {
        dx = std::min(dx, to - 3);
        ScoreFour(patch, lines, dx, dy, ScoresAt(lines, dx, dy, scores));
        if (dx == to - 3)
            return;
    }
}

// The best of every shift; returns its index.
int BestShift(const Patch& patch, const LinesAround& lines, Scores& scores)
{
    const int reach = lines.Reach(), shifts = 2 * reach + 1;
    for (int dy = -reach; dy <= reach; ++dy)
        ScoreAcross(patch, lines, dy, -reach, reach, scores);
    int best = 0;
    for (int at = 0; at < shifts * shifts; ++at) {
        if (scores[std::size_t(at)] > scores[std::size_t(best)])
            best = at;
    }
    return best;
}

// A smeared patch's scores change slowly from shift to shift: every other
// shift is tried, and from the best of them the search climbs to the best
// neighbour until none is better. Returns the index of the top, whose four
// neighbours are worked out. The rows tried are scored whole, and so are
// four shifts around each row of neighbours not yet worked out, which
// costs no more than one or two of them alone.
int ClimbToBestShift(const Patch& patch, const LinesAround& lines, Scores& scores)
{
    const int reach = lines.Reach();
    scores.fill(std::numeric_limits<float>::quiet_NaN());
    cv::Point best(0, 0);
    float top = -2;
    for (int dy = -reach + 1; dy < reach; dy += 2) {
        ScoreAcross(patch, lines, dy, -reach + 1, reach - 1, scores);
        for (int dx = -reach + 1; dx < reach; dx += 2) {
            if (const float score = *ScoresAt(lines, dx, dy, scores); score > top) {
                top = score;
                best = {dx, dy};
            }
        }
    }
    for (bool climbed = true; climbed;) {
        climbed = false;
        const cv::Point from = best;
        for (int dy = std::max(from.y - 1, -reach); dy <= std::min(from.y + 1, reach); ++dy) {
            const int first = std::max(from.x - 1, -reach), last = std::min(from.x + 1, reach);
            const float* row = ScoresAt(lines, 0, dy, scores);
            if (std::any_of(row + first, row + last + 1, [](float score) { return std::isnan(score); })) {
                const int dx = std::clamp(first, -reach, reach - 3);
                ScoreFour(patch, lines, dx, dy, ScoresAt(lines, dx, dy, scores));
            }
            for (int dx = first; dx <= last; ++dx) {
                if (row[dx] > top) {
                    top = row[dx];
                    best = {dx, dy};
                    climbed = true;
                }
            }
        }
    }
    return (best.y + reach) * (2 * reach + 1) + best.x + reach;
}

// Looks for every point; `found` gets each point's match, or none.
template <typename OnMatch>
int Search(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
           const cv::Mat& lines, const std::vector<cv::Point2f>& points, const MotionBlur& smear,
           std::vector<float>& pointScores, OnMatch&& onMatch)
{
    // A page seen small is drawn from the half-size reference, so its thin
    // lines are not lost between the samples.
    const double scale = std::sqrt(std::abs(toLines(0, 0) * toLines(1, 1) - toLines(0, 1) * toLines(1, 0))) /
                         std::abs(toLines(2, 2));
    const bool half = scale < 0.7;
    const cv::Mat& drawn = half ? halfReferenceLines : referenceLines;
    const cv::Matx33d toReference =
        (half ? cv::Matx33d(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1) : cv::Matx33d::eye()) * toLines.inv();
    const int reach = smear.Smeared() ? kSmearedPatchReach : kPatchReach;
    const int shifts = 2 * reach + 1;
    const int border = kHalfSide + reach;
    PatchDrawer draw(smear);
    int candidates = 0;
    Patch patch;
    LinesAround around;
    Scores scores;
    pointScores.assign(points.size(), std::numeric_limits<float>::quiet_NaN());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cv::Vec3d q = toLines * cv::Vec3d(points[i].x, points[i].y, 1);
        const cv::Point2f predicted(float(q[0] / q[2]), float(q[1] / q[2]));
        const cv::Point centre(int(std::lround(predicted.x)), int(std::lround(predicted.y)));
        if (!(q[2] > 0) || centre.x < border || centre.y < border || centre.x >= lines.cols - border ||
            centre.y >= lines.rows - border || !draw(drawn, toReference, centre, patch))
            continue;
        ++candidates;
        pointScores[i] = 0;
        around.Load(lines, centre, reach);
        const int best = smear.Smeared() ? ClimbToBestShift(patch, around, scores) : BestShift(patch, around, scores);
        const int bx = best % shifts, by = best / shifts;
        if (scores[std::size_t(best)] < kMinScore || bx == 0 || by == 0 || bx == shifts - 1 || by == shifts - 1)
            continue;
        const auto s = [&](int x, int y) { return scores[std::size_t(y * shifts + x)]; };
        const cv::Point2f shift(float(bx - reach) + PeakOffset(s(bx - 1, by), s(bx, by), s(bx + 1, by)),
                                float(by - reach) + PeakOffset(s(bx, by - 1), s(bx, by), s(bx, by + 1)));
        pointScores[i] = scores[std::size_t(best)];
        onMatch(i, Match{predicted + shift, pointScores[i]});
    }
    return candidates;
}

} // namespace

PatchSearchResult SearchPatches(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
                                const cv::Mat& lines, std::vector<cv::Point2f>& reference, std::vector<cv::Point2f>& found,
                                const MotionBlur& smear)
{
    std::size_t kept = 0;
    float scoreSum = 0;
    found.clear();
    PatchSearchResult result;
    result.candidates = Search(referenceLines, halfReferenceLines, toLines, lines, reference, smear, result.scores,
                               [&](std::size_t i, const Match& match) {
                                   scoreSum += match.score;
                                   reference[kept++] = reference[i];
                                   found.push_back(match.at);
                               });
    reference.resize(kept);
    result.meanScore = kept ? scoreSum / float(kept) : 0;
    return result;
}

float SmearAgreement(const cv::Mat& referenceLines, const cv::Mat& halfReferenceLines, const cv::Matx33d& toLines,
                     const cv::Mat& lines, const std::vector<cv::Point2f>& points, const MotionBlur& smear)
{
    PatchSearchResult search;
    Search(referenceLines, halfReferenceLines, toLines, lines, points, smear, search.scores,
           [](std::size_t, const Match&) {});
    std::vector<std::size_t> all(points.size());
    std::iota(all.begin(), all.end(), std::size_t(0));
    return Agreement(search, all);
}

float Agreement(const PatchSearchResult& search, const std::vector<std::size_t>& sample)
{
    float scoreSum = 0;
    int candidates = 0;
    for (const std::size_t i : sample) {
        if (!std::isnan(search.scores[i])) {
            scoreSum += search.scores[i];
            ++candidates;
        }
    }
    return candidates ? scoreSum / float(candidates) : 0;
}

} // namespace pagelift::vision
