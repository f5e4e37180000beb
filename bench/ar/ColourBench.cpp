/*
 * Measures how far a captured page's colours stray from the flat artwork when a synthetic camera
 * films it under room light of different temperature, evenness and strength. Each scene feeds the
 * same frames and true outlines to two captures, one raw and one colour corrected, and scores
 * their last targets against a flat copy of the page at the capture's size. The scores are pooled
 * by light, by tilt and overall, then printed and plotted. A separate timing run takes the cost of
 * the correction as the difference between the two captures.
 */
#include "bench/ar/ColourBench.h"

#include "bench/ar/ColourPlot.h"
#include "engine/ar/ColourCorrection.h"
#include "engine/ar/ColourDifference.h"
#include "engine/ar/RegionCapture.h"
#include "engine/ar/vision/RgbaView.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace pagelift::bench {

namespace {

// A phone camera's preview size; the page fills 60 % of its width head-on.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kPageWidth = 0.6f;
// Frames per scene: the exposure and the correction settle, and the last
// frame is measured.
constexpr int kFrames = 8;

// `ratio` is the light at the page's bright edge over that at its dim edge, 1 for even light;
// `illuminance` scales the light as a whole, 0.2 for the dim room.
struct Light {
    const char* name;
    float ratio;     // over the page
    float illuminance;
};

// The frame's falloff that gives `pageRatio` across a page centred at
// kPageWidth of the frame, for the camera's even ramp.
float FrameRatio(float pageRatio)
{
    // The ramp falls from 1 at one side of the frame to 1 - k at the other, and the page spans 0.2
    // to 0.8 of it, so pageRatio = (1 - 0.2k) / (1 - 0.8k), solved here for k. A ratio of 2 gives
    // k = 1 / 1.4 = 0.714 and 3.5 across the frame. The ratio must stay below 4, where k reaches 1
    // and the division below fails.
    const float k = (pageRatio - 1) / (pageRatio * (0.5f + kPageWidth / 2) - (0.5f - kPageWidth / 2));
    return 1 / (1 - k);
}

// Keeps sums and single differences, not finished figures, so that merged scenes give a true
// pooled mean, percentile and PSNR; averaging decibels wouldn't.
struct Score {
    std::vector<double> deltaE;
    double squared = 0;
    std::size_t values = 0;

    void Add(const Score& other)
    {
        deltaE.insert(deltaE.end(), other.deltaE.begin(), other.deltaE.end());
        squared += other.squared;
        values += other.values;
    }
    double Mean() const
    {
        double sum = 0;
        for (double d : deltaE)
            sum += d;
        return deltaE.empty() ? 0 : sum / deltaE.size();
    }
    double P95() const
    {
        if (deltaE.empty())
            return 0;
        // nth_element reorders its input, so it works on a copy. Of 200 values it picks index 190,
        // the 191st smallest.
        std::vector<double> sorted = deltaE;
        const auto at = sorted.begin() + std::ptrdiff_t(std::min(sorted.size() - 1, sorted.size() * 95 / 100));
        std::nth_element(sorted.begin(), at, sorted.end());
        return *at;
    }
    double Psnr() const
    {
        // Identical images would have an infinite PSNR; 99 is returned for them and for an empty
        // score. A mean square of 65 gives 30 dB.
        const double mse = values ? squared / values : 0;
        return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    }
};

// Every 4th texel in both directions for the colour difference (it is
// slow), every texel for the PSNR.
Score Compare(const RgbaBuffer& capture, const RgbaBuffer& flat, const std::vector<LabColour>& flatLab)
{
    // Both images are walked by one index, so the capture must be as wide as the flat page and no
    // shorter, and flatLab must hold a colour for each texel.
    Score score;
    for (int y = 0; y < flat.height; ++y) {
        for (int x = 0; x < flat.width; ++x) {
            const std::size_t i = std::size_t(y) * flat.width + x;
            const std::uint8_t* p = &capture.pixels[i * 4];
            const std::uint8_t* q = &flat.pixels[i * 4];
            // Alpha is left out. The bytes are promoted to int before the subtraction, so a darker
            // capture gives a negative difference and no wraparound.
            for (int c = 0; c < 3; ++c)
                score.squared += double(p[c] - q[c]) * (p[c] - q[c]);
            score.values += 3;
            if (x % 4 == 0 && y % 4 == 0)
                score.deltaE.push_back(DeltaE2000(LabFromSrgb(p[0], p[1], p[2]), flatLab[i]));
        }
    }
    return score;
}

// The page as a perfect capture would show it. Its Lab colours are worked out once, since every
// scene of the page compares against them.
struct Flat {
    RgbaBuffer image;
    std::vector<LabColour> lab;
};

Flat FlatPage(const RgbaBuffer& page, CaptureSize size)
{
    Flat flat{RgbaBuffer(size.width, size.height), {}};
    // The view writes into flat.image itself: its size and type already fit, so cv::resize keeps
    // the memory. INTER_AREA averages the source pixels under each texel, which limits aliasing of
    // thin lines when shrinking.
    cv::Mat target = vision::RgbaView(flat.image);
    cv::resize(vision::RgbaView(page), target, target.size(), 0, 0, cv::INTER_AREA);
    for (std::size_t i = 0; i < flat.image.pixels.size(); i += 4)
        flat.lab.push_back(LabFromSrgb(flat.image.pixels[i], flat.image.pixels[i + 1], flat.image.pixels[i + 2]));
    return flat;
}

struct SceneScore {
    Score raw, corrected;
    int paperFrames = 0;
};

// `target` points into the PageSet, which has to outlive the Page.
struct Page {
    RgbaBuffer coloured;
    const TargetRecord* target;
    Flat flat;
};

SyntheticLook RoomLook(float kelvin, const Light& light)
{
    SyntheticLook look;
    look.noiseSigma = 2;
    look.colourTemperature = kelvin;
    look.lightRatio = FrameRatio(light.ratio);
    look.illuminance = light.illuminance;
    look.exposureTarget = 118;
    return look;
}

SceneScore RunScene(const Page& page, const SyntheticLook& look, float tilt, std::uint32_t seed)
{
    // The page stays still, centred and kPageWidth wide, as FrameRatio assumes.
    const SyntheticPose pose{tilt, 25, 4, kPageWidth, 0.5f, 0.5f};
    SyntheticCamera camera(kWidth, kHeight, {{page.coloured, [pose](int) { return std::optional(pose); }}}, seed);
    camera.SetLook(look);
    // The same frames, captured with true colours off and on.
    RegionCapture raw, corrected;
    raw.SetTrueColours(false);
    for (RegionCapture* capture : {&raw, &corrected}) {
        capture->SetPlaneExtents(297, 210);
        capture->SetPaperReference(page.target->reference);
    }
    RgbaBuffer frame;
    SceneScore score;
    // The outline is the camera's ground truth, so tracking errors don't mix into the colour
    // score. Both targets are updated with each frame, which leaves the last one to compare.
    for (int f = 0; f < kFrames && camera.Read(frame); ++f) {
        raw.Update(frame, *camera.GroundTruth()[0]);
        corrected.Update(frame, *camera.GroundTruth()[0]);
        score.paperFrames += corrected.Correction().Mode() == CorrectionMode::PaperField;
    }
    score.raw = Compare(raw.Target(), page.flat.image, page.flat.lab);
    score.corrected = Compare(corrected.Target(), page.flat.image, page.flat.lab);
    return score;
}

void PrintRow(const std::string& label, const SceneScore& s)
{
    std::printf("| %s | %.2f | %.2f | %.1f | %.2f | %.2f | %.1f |\n", label.c_str(), s.raw.Mean(), s.raw.P95(),
                s.raw.Psnr(), s.corrected.Mean(), s.corrected.P95(), s.corrected.Psnr());
}

void Merge(SceneScore& into, const SceneScore& from)
{
    into.raw.Add(from.raw);
    into.corrected.Add(from.corrected);
    into.paperFrames += from.paperFrames;
}

} // namespace

void ColourAccuracy(const PageSet& pages, const std::string& plotPath)
{
    const float temperatures[] = {3000, 4000, 5000, 6500};
    const Light lights[] = {{"even", 1, 1}, {"2:1 across the page", 2, 1}, {"2:1, dim (x0.2)", 2, 0.2f}};
    const float tilts[] = {0, 25, 45};
    // RunScene keeps the capture's default resolution, so the flat pages must be made at the size
    // that goes with it.
    const CaptureSize size = RegionCapture::SizeFor(RegionCapture::kDefaultResolution, 297, 210);
    // Visitors colour the artwork and leave the margin white; the pages of
    // the tracking sections have theirs coloured in too, which leaves only
    // the white balance.
    std::vector<Page> whiteMargin, colouredMargin;
    for (std::size_t p = 0; p < pages.art.size(); ++p) {
        const RgbaBuffer coloured = ColourInPage(pages.art[p], 500 + std::uint32_t(p), Margin::LeftWhite);
        whiteMargin.push_back({coloured, &pages.targets[p], FlatPage(coloured, size)});
        colouredMargin.push_back({pages.coloured[p], &pages.targets[p], FlatPage(pages.coloured[p], size)});
    }

    std::map<std::pair<int, int>, SceneScore> byLightAndTemperature;
    std::map<int, SceneScore> byTilt;
    SceneScore all, fallback;
    int scenes = 0;
    std::uint32_t seed = 1;
    // Three lights, four temperatures and three tilts make 36 scenes per page. Each has its own
    // seed and is merged into three pools.
    for (std::size_t l = 0; l < std::size(lights); ++l) {
        for (float kelvin : temperatures) {
            for (float tilt : tilts) {
                for (const Page& page : whiteMargin) {
                    const SceneScore s = RunScene(page, RoomLook(kelvin, lights[l]), tilt, seed++);
                    Merge(byLightAndTemperature[{int(l), int(kelvin)}], s);
                    Merge(byTilt[int(tilt)], s);
                    Merge(all, s);
                    ++scenes;
                }
            }
        }
    }
    // The coloured margin is tried only under the second light at 25 degrees, 4 scenes per page;
    // the row's label and its frame total below rest on that.
    for (float kelvin : temperatures) {
        for (const Page& page : colouredMargin)
            Merge(fallback, RunScene(page, RoomLook(kelvin, lights[1]), 25, seed++));
    }
    std::printf("## 6. Colour of the capture (%d scenes: %zu pages, %dx%d camera, automatic exposure, noise sigma 2 "
                "raised with the exposure, tilts 0/25/45°; ΔE2000 against the flat page, CIELAB D65)\n\n",
                scenes, whiteMargin.size(), kWidth, kHeight);
    std::printf("| light | raw mean ΔE | raw p95 ΔE | raw PSNR dB | corrected mean ΔE | corrected p95 ΔE | corrected PSNR dB "
                "|\n|---|---|---|---|---|---|---|\n");
    std::vector<ColourCurve> curves;
    for (std::size_t l = 0; l < std::size(lights); ++l) {
        // Raw and corrected must go in as neighbours, in this order: WriteColourPlot gives each
        // pair one colour and draws the second as the corrected one.
        ColourCurve raw{std::string("raw, ") + lights[l].name, {}}, fixed{std::string("corrected, ") + lights[l].name, {}};
        for (float kelvin : temperatures) {
            const SceneScore& s = byLightAndTemperature[{int(l), int(kelvin)}];
            PrintRow(std::string(lights[l].name) + ", " + std::to_string(int(kelvin)) + " K", s);
            raw.points.push_back({kelvin, s.raw.Mean(), s.raw.Psnr()});
            fixed.points.push_back({kelvin, s.corrected.Mean(), s.corrected.Psnr()});
        }
        curves.push_back(raw);
        curves.push_back(fixed);
    }
    for (const auto& [tilt, s] : byTilt)
        PrintRow("tilt " + std::to_string(tilt) + "°, all lights", s);
    PrintRow("**whole sweep**", all);
    PrintRow("margin coloured in (2:1, 25°, 3000–6500 K): white balance only", fallback);
    std::printf("\ncorrected from the paper in %d of %d frames of the sweep; %d of %d with the margin coloured in\n",
                all.paperFrames, scenes * kFrames, fallback.paperFrames, int(std::size(temperatures) * colouredMargin.size()) * kFrames);
    if (WriteColourPlot(plotPath, curves))
        std::printf("colour plot: %s\n", plotPath.c_str());
    std::printf("\n");
}

void ColourCorrectionSpeed(const PageSet& pages)
{
    const RgbaBuffer page = ColourInPage(pages.art[0], 500, Margin::LeftWhite);
    const SyntheticPose pose{30, 25, 4, kPageWidth, 0.5f, 0.5f};
    SyntheticCamera camera(kWidth, kHeight, {{page, [pose](int) { return std::optional(pose); }}}, 5);
    camera.SetLook(RoomLook(3500, {"", 2, 1}));
    RegionCapture raw, corrected;
    raw.SetTrueColours(false);
    for (RegionCapture* capture : {&raw, &corrected}) {
        capture->SetPlaneExtents(297, 210);
        capture->SetPaperReference(pages.targets[0].reference);
    }
    const auto time = [](RegionCapture& capture, const RgbaBuffer& frame, const PageOutline& outline) {
        const auto start = std::chrono::steady_clock::now();
        capture.Update(frame, outline);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    RgbaBuffer frame;
    std::vector<double> off, on;
    for (int i = 0; i < 120 && camera.Read(frame); ++i) {
        const PageOutline outline = *camera.GroundTruth()[0];
        // In turns, so that neither always finds the caches warm; the first
        // frame also works out the page's paper map.
        const double first = time(i % 2 ? raw : corrected, frame, outline);
        const double second = time(i % 2 ? corrected : raw, frame, outline);
        if (i == 0)
            continue;
        // On odd frames `first` was the raw capture, on even ones the corrected, so the swap is
        // undone here.
        off.push_back(i % 2 ? first : second);
        on.push_back(i % 2 ? second : first);
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double t : v)
            sum += t;
        return sum / double(v.size());
    };
    // Takes a copy to sort. The 119 values left after the first frame is dropped give index 107.
    const auto p90 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() * 9 / 10];
    };
    const RgbaBuffer& target = corrected.Target();
    std::printf("| capture %dx%d from %dx%d, true colours off | %zu | %.2f | %.2f |\n", target.width, target.height, kWidth,
                kHeight, off.size(), mean(off), p90(off));
    std::printf("| the same, true colours on | %zu | %.2f | %.2f |\n", on.size(), mean(on), p90(on));
    std::printf("| colour correction on top of the capture (difference) | %zu | %.2f | %.2f |\n", on.size(),
                mean(on) - mean(off), p90(on) - p90(off));
}

} // namespace pagelift::bench
