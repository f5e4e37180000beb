#include "engine/ar/ColourCorrection.h"

#include "engine/ar/ColourDifference.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pagelift {

namespace {

// Below this many paper samples kept by the fit, or this many in any
// quarter of the page, the paper does not pin the light down.
constexpr std::size_t kMinPaper = 300;
constexpr int kMinPerQuarter = 30;
constexpr std::size_t kMinOpen = 50;
// Darker than this (linear light) the page tells nothing: correcting would
// only multiply noise.
constexpr double kMinLevel = 0.02;
// The lines must be clearly darker than the paper, or the capture is not
// where the map thinks the page is.
constexpr double kMaxInkToPaper = 0.6;
// Light that varies more than this over one page is not a lamp's falloff.
constexpr double kMaxFalloff = 6;
// Lamps and daylight lie near the black-body locus: from red-orange (about
// 2500 K, red 15 times blue in linear light) to blue sky (about 15000 K),
// and their green follows red and blue, roughly as (red / blue)^0.13 over
// the geometric mean of the two. A "paper" far off that line is a crayon.
constexpr double kMinRedToBlue = 0.4, kMaxRedToBlue = 15;
constexpr double kLocusSlope = 0.13, kMaxTint = 0.1;
// Crayon only darkens paper: when more than this share of the texels away
// from the lines comes out brighter than the paper by kBrighter, what was
// taken for paper was coloured in.
constexpr double kBrighter = 1.25, kMaxBrighterShare = 0.05;
// Changes of the light smaller than this are noise and jitter.
constexpr double kSteady = 0.06;
// The gain is worked out every kGridStep texels and interpolated between.
constexpr int kGridStep = 16;
// Gains are applied through a table of kGainLevels steps, evenly spaced in
// the logarithm from kMinGain to kMaxGain: each step is below 1 %, which
// moves an 8-bit level by less than one half.
constexpr int kGainLevels = 512;
constexpr double kMinGain = 1 / 1.6, kMaxGain = 1 / kMinLevel;
// One gain serves a tile of kSpan by kBand texels: the light changes by
// well under 1 % over that stretch.
constexpr int kSpan = 8;
constexpr int kBand = 4;

double LogStep()
{
    return std::log(kMaxGain / kMinGain) / (kGainLevels - 1);
}

struct Tables {
    float decode[256];
    // For each gain level, every 8-bit value times that gain in linear
    // light, encoded again: correcting a texel is one look-up per channel.
    std::vector<std::uint8_t> gained;

    Tables() : gained(std::size_t(kGainLevels) * 256)
    {
        for (int v = 0; v < 256; ++v)
            decode[v] = float(SrgbToLinear(v / 255.0));
        for (int level = 0; level < kGainLevels; ++level) {
            const double gain = kMinGain * std::exp(level * LogStep());
            for (int v = 0; v < 256; ++v) {
                const double s = LinearToSrgb(std::min(1.0, decode[v] * gain));
                gained[std::size_t(level) * 256 + v] = std::uint8_t(std::lround(s * 255));
            }
        }
    }
};

const Tables& Lookup()
{
    static const Tables tables;
    return tables;
}

std::array<double, 6> Basis(double u, double v)
{
    return {1, u, v, u * u, u * v, v * v};
}

struct Sample {
    std::array<double, 6> basis{};
    std::array<double, 3> rgb{};

    double U() const { return basis[1]; }
    double V() const { return basis[2]; }
    // The paper's level under `light` at this sample.
    double Level(const PaperLight& light, int channel) const
    {
        const auto& t = light.terms[std::size_t(channel)];
        return t[0] + t[1] * basis[1] + t[2] * basis[2] + t[3] * basis[3] + t[4] * basis[4] + t[5] * basis[5];
    }
};

std::vector<Sample> Gather(const RgbaBuffer& raw, const std::vector<int>& indices)
{
    const Tables& t = Lookup();
    std::vector<Sample> samples;
    samples.reserve(indices.size());
    for (int index : indices) {
        const int x = index % raw.width, y = index / raw.width;
        const std::uint8_t* p = &raw.pixels[std::size_t(index) * 4];
        samples.push_back({Basis((x + 0.5) / raw.width * 2 - 1, (y + 0.5) / raw.height * 2 - 1),
                           {t.decode[p[0]], t.decode[p[1]], t.decode[p[2]]}});
    }
    return samples;
}

double Luminance(const std::array<double, 3>& rgb)
{
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

// Least squares of the quadratic over the samples marked in `keep`, all
// three channels at once. A light ridge on the quadratic terms keeps the
// fit tame where the samples leave the middle of the page open.
bool FitQuadratic(const std::vector<Sample>& samples, const std::vector<bool>& keep, PaperLight& light)
{
    // Plain sums (the upper triangle of the normal matrix) in the loop;
    // they make the bulk of an estimate's cost.
    double normal[6][6] = {};
    double right[6][3] = {};
    std::size_t used = 0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        if (!keep[s])
            continue;
        ++used;
        const auto& b = samples[s].basis;
        const auto& rgb = samples[s].rgb;
        for (int i = 0; i < 6; ++i) {
            for (int j = i; j < 6; ++j)
                normal[i][j] += b[i] * b[j];
            right[i][0] += b[i] * rgb[0];
            right[i][1] += b[i] * rgb[1];
            right[i][2] += b[i] * rgb[2];
        }
    }
    if (used < 6)
        return false;
    cv::Matx66d a;
    cv::Matx<double, 6, 3> r;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j)
            a(i, j) = j >= i ? normal[i][j] : normal[j][i];
        for (int c = 0; c < 3; ++c)
            r(i, c) = right[i][c];
    }
    for (int i = 3; i < 6; ++i)
        a(i, i) += 1e-3 * double(used);
    cv::Matx<double, 6, 3> terms;
    if (!cv::solve(a, r, terms, cv::DECOMP_CHOLESKY))
        return false;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 6; ++i)
            light.terms[c][i] = terms(i, c);
    }
    return true;
}

// Reorders `values`.
double Percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    const auto at = values.begin() + std::ptrdiff_t(std::min(values.size() - 1, std::size_t(p * values.size())));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Whether the light is plausible everywhere on the page: bright enough to
// go by, finite, and not falling off more than a lamp does.
bool Plausible(const PaperLight& light)
{
    for (int c = 0; c < 3; ++c) {
        double low = 1e9, high = 0;
        for (double u : {-1.0, 0.0, 1.0}) {
            for (double v : {-1.0, 0.0, 1.0}) {
                const double level = light.At(c, u, v);
                if (!std::isfinite(level))
                    return false;
                low = std::min(low, level);
                high = std::max(high, level);
            }
        }
        if (low < kMinLevel || high > low * kMaxFalloff)
            return false;
    }
    return true;
}

// A first guess of the paper's light: most samples are paper, so a high
// percentile of each channel is near its level somewhere on the page.
PaperLight FirstGuess(const std::vector<Sample>& samples)
{
    std::array<double, 3> start{};
    for (int c = 0; c < 3; ++c) {
        std::vector<double> values;
        for (const auto& s : samples)
            values.push_back(s.rgb[c]);
        start[c] = Percentile(values, 0.8);
    }
    return PaperLight::Uniform(start[0], start[1], start[2]);
}

// Fits the paper's light, starting from `light`, and leaves out, round by
// round, the samples that do not look like paper under it: crayon in the
// margin, a shadow, the table where the capture overshoots the page. Crayon
// only darkens the paper, and the tolerance shrinks from `start` towards
// what the noise explains.
bool FitPaper(const std::vector<Sample>& samples, double start, int rounds, PaperLight& light)
{
    if (samples.size() < kMinPaper)
        return false;
    std::vector<bool> keep(samples.size());
    // Per channel: a dim channel (blue under a warm lamp) is noisier.
    std::array<double, 3> tolerance = {start, start, start};
    for (int round = 0; round < rounds; ++round) {
        std::array<std::vector<double>, 3> spread;
        for (auto& channel : spread)
            channel.reserve(samples.size());
        for (std::size_t s = 0; s < samples.size(); ++s) {
            std::array<double, 3> r{};
            bool near = true;
            for (int c = 0; c < 3 && near; ++c) {
                const double level = samples[s].Level(light, c);
                r[c] = level > 0 ? samples[s].rgb[c] / level - 1 : -1;
                near = std::abs(r[c]) <= tolerance[c];
            }
            keep[s] = near;
            for (int c = 0; c < 3 && near; ++c)
                spread[c].push_back(std::abs(r[c]));
        }
        if (!FitQuadratic(samples, keep, light))
            return false;
        // Three times the median deviation holds nearly all the noise.
        for (int c = 0; c < 3; ++c)
            tolerance[c] = std::clamp(3 * 1.4826 * Percentile(spread[c], 0.5), 0.06, tolerance[c] / 2);
    }
    int quarters[4] = {};
    std::size_t kept = 0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        if (keep[s]) {
            ++kept;
            ++quarters[(samples[s].U() < 0 ? 0 : 1) + (samples[s].V() < 0 ? 0 : 2)];
        }
    }
    if (kept < kMinPaper || *std::min_element(std::begin(quarters), std::end(quarters)) < kMinPerQuarter)
        return false;
    return Plausible(light);
}

bool LooksLikeLamp(const std::array<double, 3>& rgb)
{
    if (!(rgb[0] > 0 && rgb[1] > 0 && rgb[2] > 0))
        return false;
    const double redToBlue = rgb[0] / rgb[2];
    if (redToBlue < kMinRedToBlue || redToBlue > kMaxRedToBlue)
        return false;
    const double tint = std::log(rgb[1] / std::sqrt(rgb[0] * rgb[2])) - kLocusSlope * std::log(redToBlue);
    return std::abs(tint) <= kMaxTint;
}

bool PaperIsBrightest(const std::vector<Sample>& open, const PaperLight& light)
{
    if (open.empty())
        return true;
    std::size_t brighter = 0;
    for (const auto& s : open) {
        for (int c = 0; c < 3; ++c) {
            if (s.rgb[c] > kBrighter * s.Level(light, c)) {
                ++brighter;
                break;
            }
        }
    }
    return double(brighter) <= kMaxBrighterShare * double(open.size());
}

bool InkIsDarker(const std::vector<Sample>& ink, const PaperLight& light)
{
    if (ink.size() < 20)
        return true;
    std::vector<double> ratios;
    for (const auto& s : ink) {
        const std::array<double, 3> paper = {s.Level(light, 0), s.Level(light, 1), s.Level(light, 2)};
        ratios.push_back(Luminance(s.rgb) / std::max(Luminance(paper), kMinLevel));
    }
    return Percentile(ratios, 0.5) <= kMaxInkToPaper;
}

// The brightest few texels away from the lines, taken as white: the regions
// a visitor left uncoloured, or the palest crayon.
bool WhiteFromOpen(const std::vector<Sample>& open, PaperLight& light)
{
    if (open.size() < kMinOpen)
        return false;
    std::vector<double> luminance;
    for (const auto& s : open)
        luminance.push_back(Luminance(s.rgb));
    std::vector<double> ordered = luminance;
    const double threshold = Percentile(ordered, 0.96);
    std::array<double, 3> sum{};
    int count = 0;
    for (std::size_t s = 0; s < open.size(); ++s) {
        if (luminance[s] < threshold)
            continue;
        ++count;
        for (int c = 0; c < 3; ++c)
            sum[c] += open[s].rgb[c];
    }
    if (count == 0 || std::max({sum[0], sum[1], sum[2]}) / count < kMinLevel)
        return false;
    // The brightest texels may be a crayon colour rather than white: then
    // they set the brightness only.
    std::array<double, 3> level = {sum[0] / count, sum[1] / count, sum[2] / count};
    if (!LooksLikeLamp(level))
        level.fill(Luminance(level));
    light = PaperLight::Uniform(level[0], level[1], level[2]);
    return true;
}

// The largest relative difference of two lights over the page.
double Change(const PaperLight& from, const PaperLight& to)
{
    double most = 0;
    for (int c = 0; c < 3; ++c) {
        for (double u : {-1.0, 0.0, 1.0}) {
            for (double v : {-1.0, 0.0, 1.0})
                most = std::max(most, std::abs(to.At(c, u, v) / std::max(from.At(c, u, v), kMinLevel) - 1));
        }
    }
    return most;
}

bool SameReference(const GrayBuffer& a, const GrayBuffer& b)
{
    return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
           (a.pixels.empty() || std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size()) == 0);
}

} // namespace

PaperLight PaperLight::Uniform(double red, double green, double blue)
{
    PaperLight light;
    light.terms[0][0] = red;
    light.terms[1][0] = green;
    light.terms[2][0] = blue;
    return light;
}

double PaperLight::At(int channel, double u, double v) const
{
    const auto& t = terms[std::size_t(channel)];
    return t[0] + t[1] * u + t[2] * v + t[3] * u * u + t[4] * u * v + t[5] * v * v;
}

void ColourCorrection::SetReference(const GrayBuffer& lineMap)
{
    if (SameReference(reference_, lineMap))
        return;
    reference_ = lineMap;
    map_ = {};
    Reset();
}

void ColourCorrection::ClearReference()
{
    SetReference({});
}

void ColourCorrection::Reset()
{
    haveLight_ = false;
    steady_ = false;
    light_ = {};
    mode_ = CorrectionMode::None;
}

void ColourCorrection::Correct(const RgbaBuffer& raw, RgbaBuffer& out)
{
    const bool usable = !raw.Empty() && raw.pixels.size() >= std::size_t(raw.width) * raw.height * 4;
    // While the light holds steady it is looked at every second frame
    // only: half the cost, and the smoothing spans twice the time.
    const bool due = !steady_ || (frame_++ % 2 == 0);
    PaperLight estimate;
    if (usable && !reference_.pixels.empty() && due && Estimate(raw, estimate))
        Follow(estimate);
    if (!usable || reference_.pixels.empty() || !haveLight_) {
        mode_ = CorrectionMode::None;
        out = raw;
        return;
    }
    Apply(raw, out);
}

bool ColourCorrection::Estimate(const RgbaBuffer& raw, PaperLight& estimate)
{
    if (map_.width != raw.width || map_.height != raw.height)
        map_ = PaperMap::Build(reference_, raw.width, raw.height);
    const std::vector<Sample> open = Gather(raw, map_.open);
    // From the light of the last frame two rounds do; from nothing (or
    // after a change too large for that), three from a first guess.
    const std::vector<Sample> paper = Gather(raw, map_.paper);
    estimate = light_;
    bool fitted = haveLight_ && FitPaper(paper, 0.25, 2, estimate);
    if (!fitted) {
        estimate = FirstGuess(paper);
        fitted = FitPaper(paper, 0.5, 3, estimate);
    }
    if (fitted &&
        LooksLikeLamp({estimate.At(0, 0, 0), estimate.At(1, 0, 0), estimate.At(2, 0, 0)}) &&
        PaperIsBrightest(open, estimate) && InkIsDarker(Gather(raw, map_.ink), estimate)) {
        estimateMode_ = CorrectionMode::PaperField;
        return true;
    }
    if (WhiteFromOpen(open, estimate)) {
        estimateMode_ = CorrectionMode::WhiteBalance;
        return true;
    }
    return false;
}

// Small changes are noise and the tracker's jitter, and are smoothed out
// over several frames; large ones are the light itself changing, followed
// at once.
void ColourCorrection::Follow(const PaperLight& estimate)
{
    mode_ = estimateMode_;
    if (!haveLight_) {
        steady_ = false;
        light_ = estimate;
        haveLight_ = true;
        return;
    }
    const double change = Change(light_, estimate);
    steady_ = change < kSteady;
    const double weight = steady_ ? 0.25 : change < 0.2 ? 0.6 : 1.0;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 6; ++i)
            light_.terms[c][i] += weight * (estimate.terms[c][i] - light_.terms[c][i]);
    }
}

void ColourCorrection::Apply(const RgbaBuffer& raw, RgbaBuffer& out) const
{
    const std::uint8_t* gained = Lookup().gained.data();
    const int w = raw.width, h = raw.height;
    if (out.width != w || out.height != h || out.pixels.size() != raw.pixels.size())
        out = RgbaBuffer(w, h);
    // Gain levels at the grid's nodes.
    const int nx = (w - 1) / kGridStep + 2, ny = (h - 1) / kGridStep + 2;
    const double logStep = LogStep();
    std::vector<double> nodes(std::size_t(nx) * ny * 3);
    for (int j = 0; j < ny; ++j) {
        const double v = (j * kGridStep + 0.5) / h * 2 - 1;
        for (int i = 0; i < nx; ++i) {
            const double u = (i * kGridStep + 0.5) / w * 2 - 1;
            for (int c = 0; c < 3; ++c) {
                const double gain = 1 / std::max(light_.At(c, u, v), kMinLevel);
                const double level = std::clamp(std::log(gain / kMinGain) / logStep, 0.0, kGainLevels - 1.0);
                nodes[(std::size_t(j) * nx + i) * 3 + c] = level;
            }
        }
    }
    // Per band of kBand rows: the gain levels at the nodes for the band's
    // middle, the table of each span and channel from them (kSpan divides
    // kGridStep), then the texels.
    const int spans = (w + kSpan - 1) / kSpan;
    constexpr int kSpansPerStep = kGridStep / kSpan;
    std::vector<double> row(std::size_t(nx) * 3);
    std::vector<const std::uint8_t*> tables(std::size_t(nx) * kSpansPerStep * 3);
    for (int y = 0; y < h; ++y) {
        if (y % kBand == 0) {
            const double middle = std::min(y + kBand / 2.0, double(h - 1));
            const int j = int(middle) / kGridStep;
            const double f = (middle - j * kGridStep) / kGridStep;
            const double* above = &nodes[std::size_t(j) * nx * 3];
            const double* below = above + std::size_t(nx) * 3;
            for (std::size_t k = 0; k < row.size(); ++k)
                row[k] = above[k] + (below[k] - above[k]) * f;
            for (int i = 0; i * kSpansPerStep < spans; ++i) {
                for (int k = 0; k < kSpansPerStep; ++k) {
                    const double at = (k + 0.5) / kSpansPerStep;
                    for (int c = 0; c < 3; ++c) {
                        const double left = row[std::size_t(i) * 3 + c], right = row[std::size_t(i + 1) * 3 + c];
                        const int level = int(left + (right - left) * at + 0.5);
                        tables[(std::size_t(i) * kSpansPerStep + k) * 3 + c] = gained + level * 256;
                    }
                }
            }
        }
        const std::uint8_t* in = &raw.pixels[std::size_t(y) * w * 4];
        std::uint8_t* o = &out.pixels[std::size_t(y) * w * 4];
        for (int s = 0; s < spans; ++s) {
            const std::uint8_t *red = tables[std::size_t(s) * 3], *green = tables[std::size_t(s) * 3 + 1],
                               *blue = tables[std::size_t(s) * 3 + 2];
            const int end = std::min(w, (s + 1) * kSpan);
            for (int x = s * kSpan; x < end; ++x) {
                const std::uint8_t* p = in + std::size_t(x) * 4;
                std::uint8_t* q = o + std::size_t(x) * 4;
                // Read all four before writing: a byte store may alias
                // anything, and would force the reads again.
                const std::uint8_t r = red[p[0]], g = green[p[1]], b = blue[p[2]], a = p[3];
                q[0] = r;
                q[1] = g;
                q[2] = b;
                q[3] = a;
            }
        }
    }
}

} // namespace pagelift
