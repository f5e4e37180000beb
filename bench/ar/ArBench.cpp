// Speed and accuracy of the image-target tracker on synthetic sequences of
// coloured line-art pages, 640x480. Prints Markdown tables and writes the
// precision plot (ar_precision.png, or the path given as the first argument)
// and beside it the colour plot (ar_colour.png).
//
// Sections: 1 speed; 2 detection from cold by tilt; 3 frames without a page;
// 4 frames until found; 5 tracking sweeps, by condition, and their plot;
// 6 colour of the capture under room lights, raw and corrected, and its plot;
// 7 detection from cold of small, blurred and covered pages; 8 tracking
// under a hand.
#include "bench/ar/ColourBench.h"
#include "bench/ar/HeldPageBench.h"
#include "bench/ar/Scenario.h"

#include "engine/ar/RegionCapture.h"
#include "engine/ar/vision/RgbaView.h"
#include "bench/ar/PrecisionPlot.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>

using namespace pagelift;
using namespace pagelift::bench;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The capture as OpenCV's general warp draws it, for comparison.
double OpenCvCaptureMs(const RgbaBuffer& frame, const PageOutline& outline, const RgbaBuffer& like)
{
    // The capture's corners in its own pixels, clockwise from the top left. The outline must list
    // the page's corners in the same order, or the page comes out turned or mirrored.
    const float w = float(like.width), h = float(like.height);
    const std::vector<cv::Point2f> corners = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Point2f> sample;
    for (const Point2& p : outline)
        sample.emplace_back(p.x, p.y);
    const cv::Mat source = vision::RgbaView(frame);
    cv::Mat target(like.height, like.width, CV_8UC4);
    const auto start = std::chrono::steady_clock::now();
    // The matrix takes capture pixels to frame pixels, which is why WARP_INVERSE_MAP is set:
    // without it OpenCV would invert the matrix first and sample the wrong places.
    cv::warpPerspective(source, target, cv::getPerspectiveTransform(corners, sample), target.size(),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Every target not followed is matched: the cost grows with the theme.
void SearchWithoutPage(const PageSet& theme)
{
    ImageTracker all;
    all.SetTargets(theme.Records());
    // The empty page list leaves only background in the frames, so there is no target to follow
    // and the search goes on over the whole theme.
    SyntheticCamera empty(kWidth, kHeight, {}, 9);
    std::vector<double> search;
    RgbaBuffer frame;
    for (int i = 0; i < 60 && empty.Read(frame); ++i) {
        all.Process(frame);
        search.push_back(all.LastTimings().detectionMs);
    }
    std::printf("| detection, %zu targets, no page in view | %zu | %.2f | %.2f |\n", theme.targets.size(),
                search.size(), Mean(search), Percentile(search, 0.9));
}

// 1. Time per frame of detection (tracker reset every frame), tracking
// (page followed) and capture.
void Speed(const PageSet& pages)
{
    ImageTracker tracker;
    tracker.SetTargets({&pages.targets[0]});
    SyntheticPage page{pages.coloured[0], [](int f) {
                           return std::optional<SyntheticPose>(
                               SyntheticPose{float(20 + 15 * std::sin(f * 0.05)), float(f), float(5 * std::sin(f * 0.03)),
                                             float(0.6 + 0.15 * std::sin(f * 0.04)), 0.5f, 0.5f});
                       }};
    SyntheticCamera camera(kWidth, kHeight, {page}, 3);
    RegionCapture capture;
    capture.SetPlaneExtents(297, 210);
    std::vector<double> detect, track, lift, reference;
    RgbaBuffer frame;
    for (int i = 0; i < 300 && camera.Read(frame); ++i) {
        // A reset on frames 0, 3, 6 and so on forces a search there and leaves the two frames
        // after it for tracking, so one run fills both lists.
        if (i % 3 == 0)
            tracker.Reset();
        const auto& r = tracker.Process(frame);
        const auto& t = tracker.LastTimings();
        // The timings tell which stage ran. A frame where both took time goes in neither list, as
        // it would blur the two figures. A search counts whether or not it found the page, a
        // tracked frame only if the page was seen.
        if (t.detectionMs > 0.001 && t.trackingMs < 0.001)
            detect.push_back(t.detectionMs);
        else if (r[0].seen && t.detectionMs < 0.001)
            track.push_back(t.trackingMs);
        // Both warps get the same frame and outline. The reference takes its size from the target
        // that Update has just filled, so it has to come second.
        if (r[0].seen) {
            const auto start = std::chrono::steady_clock::now();
            capture.Update(frame, r[0].outline);
            lift.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            reference.push_back(OpenCvCaptureMs(frame, r[0].outline, capture.Target()));
        }
    }
    std::printf("## 1. Speed (one core, %dx%d)\n\n| stage | frames | mean ms | p90 ms |\n|---|---|---|---|\n", kWidth,
                kHeight);
    std::printf("| detection | %zu | %.2f | %.2f |\n", detect.size(), Mean(detect), Percentile(detect, 0.9));
    std::printf("| tracking | %zu | %.2f | %.2f |\n", track.size(), Mean(track), Percentile(track, 0.9));
    std::printf("| capture 512x362 | %zu | %.2f | %.2f |\n", lift.size(), Mean(lift), Percentile(lift, 0.9));
    std::printf("| the same with OpenCV's warpPerspective | %zu | %.2f | %.2f |\n", reference.size(), Mean(reference),
                Percentile(reference, 0.9));
    // These three calls print rows of the table begun above, so they must stay before the line
    // break that ends it.
    ColourCorrectionSpeed(pages);
    SearchWithoutPage(pages);
    SearchWithoutPage(PageSet(8));
    std::printf("\n");
}

// 2. Single frames from cold at a fixed tilt and random everything else.
void ColdDetection(const PageSet& pages)
{
    std::printf("## 2. Detection from cold (single frames)\n\n| tilt | frames | found | e_AL median px |\n|---|---|---|---|\n");
    ImageTracker tracker;
    tracker.SetTargets(pages.Records());
    Dice dice(7);
    for (int tilt : {0, 15, 30, 45, 55, 60, 70}) {
        int found = 0, total = 0;
        std::vector<double> errors;
        for (int i = 0; i < 60; ++i) {
            const std::size_t which = std::size_t(i) % pages.coloured.size();
            // Braces make C++ evaluate the draws from left to right, so the dice are used in a
            // fixed order; in the parentheses of a function call it would be unspecified.
            // RandomLook draws from the same dice, so one more draw anywhere changes all frames
            // after it.
            const SyntheticPose pose{float(tilt), float(dice.Between(0, 360)), float(dice.Between(-30, 30)),
                                     float(dice.Between(0.35, 0.8)), float(dice.Between(0.4, 0.6)),
                                     float(dice.Between(0.4, 0.6))};
            SyntheticCamera camera(kWidth, kHeight, {{pages.coloured[which], [pose](int) { return pose; }}},
                                   std::uint32_t(100 + i));
            camera.SetLook(RandomLook(dice));
            ++total;
            // A miss only lowers the found share; the median error is taken over the frames that
            // were found. With 45 of 60 found the row reads 75 %.
            if (const auto error = DetectFromCold(tracker, camera, which)) {
                ++found;
                errors.push_back(*error);
            }
        }
        std::printf("| %d° | %d | %.0f %% | %.2f |\n", tilt, total, 100.0 * found / total, Percentile(errors, 0.5));
    }
    std::printf("\n");
}

// 3. Sequences of background only, and of a page that is not in the database.
struct FalseCount {
    // Every result of a frame is added up, one for each target, so with several targets `seen` and
    // `found` could exceed `frames`.
    int frames = 0, seen = 0, found = 0;
};

// Six sequences of 100 frames, every other one with the stranger page in
// view; a smear, if any, turns by 30 degrees from one sequence to the next.
FalseCount CountFalseFound(const PageSet& pages, float smear)
{
    ImageTracker tracker;
    tracker.SetTargets(pages.Records());
    FalseCount count;
    const RgbaBuffer stranger = ColourInPage(DrawLineArtPage(999, 840, 594), 3);
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::vector<SyntheticPage> shown;
        if (seed % 2 == 0)
            shown.push_back({stranger, [](int f) {
                                 return std::optional<SyntheticPose>(SyntheticPose{float(10 + f % 40), 30, 0, 0.6f, 0.5f, 0.5f});
                             }});
        SyntheticCamera camera(kWidth, kHeight, shown, seed * 31);
        if (smear > 0)
            camera.SetLook({.motionBlurLength = smear, .motionBlurDegrees = float(seed * 30)});
        RgbaBuffer frame;
        // One tracker serves all six sequences. Without the reset, what it followed at the end of
        // one could carry over into the next and distort the count.
        tracker.Reset();
        for (int i = 0; i < 100 && camera.Read(frame); ++i) {
            ++count.frames;
            for (const auto& r : tracker.Process(frame)) {
                count.seen += r.seen;
                count.found += r.found;
            }
        }
    }
    return count;
}

void FalseFound(const PageSet& pages)
{
    const FalseCount sharp = CountFalseFound(pages, 0);
    const FalseCount smeared = CountFalseFound(pages, 15);
    std::printf("## 3. Frames without a database page\n\n%d frames (backgrounds, and a page not in the database): %d "
                "verified detections, %d found\n\nthe same smeared by 15 px of motion: %d frames, %d verified detections, "
                "%d found\n\n",
                sharp.frames, sharp.seen, sharp.found, smeared.frames, smeared.seen, smeared.found);
}

// 4. The page slides into view; frames from its first frame fully in view
// until it is reported found.
void TimeToFound(const PageSet& pages)
{
    ImageTracker tracker;
    tracker.SetTargets(pages.Records());
    std::vector<double> delays;
    int never = 0;
    for (int run = 0; run < 12; ++run) {
        // Twelve runs in steps of 5 degrees cover 0 to 55. Both figures are also written out in
        // the text printed below, so they must change together.
        const float tilt = float(run * 5);
        SyntheticPage page{pages.coloured[run % pages.coloured.size()], [tilt](int f) -> std::optional<SyntheticPose> {
                               // The first five frames hold background only, so the tracker is
                               // already searching when the page appears. The same 5 is used in
                               // the delay below.
                               if (f < 5)
                                   return std::nullopt;
                               return SyntheticPose{tilt, 20, 0, 0.55f, float(0.5 + 0.1 * std::sin(f * 0.1)), 0.5f};
                           }};
        SyntheticCamera camera(kWidth, kHeight, {page}, std::uint32_t(run + 40));
        tracker.Reset();
        RgbaBuffer frame;
        int foundAt = -1;
        for (int i = 0; i < 30 && camera.Read(frame); ++i) {
            if (tracker.Process(frame)[run % pages.coloured.size()].found) {
                foundAt = i;
                break;
            }
        }
        // Frame 5 is the first with the page, so being found there counts as 1 frame, and at frame
        // 7 as 7 - 5 + 1 = 3. A run without success in its 30 frames stays out of the mean and the
        // worst and is counted apart.
        if (foundAt < 0)
            ++never;
        else
            delays.push_back(foundAt - 5 + 1);
    }
    std::printf("## 4. Frames until found (page appears at 0–55° tilt)\n\nruns 12, never found %d, frames until found: "
                "mean %.1f, worst %.0f\n\n",
                never, Mean(delays), delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end()));
}

// What one sweep, or several merged ones, measured. The errors leave out the first kFoundFrames
// frames of each sweep, while timings and anchorings count from its first frame, so entries of the
// two lists can't be matched by index.
struct SweepStats {
    std::vector<std::optional<double>> errors; // per frame in view; none = not found
    std::vector<double> trackingMs;            // per frame the page was followed into
    int anchorings = 0;                        // frames that anchored the page again
    int backToBack = 0;                        // of them, frames right after another
};

// A smooth sweep: tilt 0 -> maxTilt -> 0 about a turning axis, width
// 0.75 -> minWidth -> 0.75, with slow roll and drift.
SyntheticPose SweepPose(int f, int frames, double maxTilt, double minWidth)
{
    const double phase = double(f) / frames;
    // The tilt rises and falls once per sweep, while the width dips twice. With 60 degrees and
    // 0.3, the page is narrowest at 30 degrees, a quarter of the way through, and back at 0.75
    // when it reaches 60 degrees halfway; the steepest and the smallest view never coincide.
    const double up = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase);
    const double wander = std::sin(f * 0.031);
    return {float(maxTilt * up), float(40 + 90 * phase), float(12 * std::sin(f * 0.02)),
            float(0.75 - (0.75 - minWidth) * (0.5 - 0.5 * std::cos(4 * std::numbers::pi * phase))),
            float(0.5 + 0.08 * wander), float(0.5 + 0.06 * std::cos(f * 0.023))};
}

// Runs one page through a whole sweep with a tracker that knows that page alone, and compares the
// results with the camera's ground truth. Either map may be null; if given, the errors are also
// added to its bins, on top of what earlier pages left there.
SweepStats RunSweep(const PageSet& pages, std::size_t which, const SyntheticLook& look, double maxTilt, double minWidth,
                    std::map<int, SweepStats>* byTilt, std::map<int, SweepStats>* byWidth)
{
    constexpr int kFrames = 360;
    ImageTracker tracker;
    tracker.SetTargets({&pages.targets[which]});
    SyntheticPage page{pages.coloured[which], [&](int f) { return std::optional(SweepPose(f, kFrames, maxTilt, minWidth)); }};
    // The seed depends on the page alone, so each condition gives the camera the same seed for it
    // and only the look or the top tilt differs.
    SyntheticCamera camera(kWidth, kHeight, {page}, std::uint32_t(which * 13 + 5));
    camera.SetLook(look);
    SweepStats stats;
    RgbaBuffer frame;
    bool anchoredBefore = false;
    for (int i = 0; i < kFrames && camera.Read(frame); ++i) {
        const auto& r = tracker.Process(frame)[0];
        const auto& timings = tracker.LastTimings();
        if (r.seen && timings.detectionMs < 0.001)
            stats.trackingMs.push_back(timings.trackingMs);
        // A frame is back to back when the one before it anchored too: anchorings on frames 10, 11
        // and 12 add 3 to the first count and 2 to the second.
        const bool anchored = timings.anchorings > 0;
        stats.anchorings += anchored;
        stats.backToBack += anchored && anchoredBefore;
        anchoredBefore = anchored;
        // The first frames are the detection's; precision counts tracking.
        if (i < ImageTracker::kFoundFrames)
            continue;
        const auto e = FrameError(r, camera.GroundTruth()[0]);
        stats.errors.push_back(e);
        const SyntheticPose pose = SweepPose(i, kFrames, maxTilt, minWidth);
        // Bins are ten wide and named by their lower edge: 37.4 degrees goes to 30. The exact top
        // of a 60 degree sweep, reached at frame 180, opens a bin of its own at 60, with one frame
        // per page.
        if (byTilt)
            (*byTilt)[int(pose.tiltDegrees / 10) * 10].errors.push_back(e);
        if (byWidth)
            (*byWidth)[int(pose.widthFraction * 10) * 10].errors.push_back(e);
    }
    return stats;
}

// The share of frames with an error of at most `threshold` pixels. Frames without a result count
// as misses: errors of 1, 3, 7 and none give 2 of 4, or 0.5, at 5 px.
double Precision(const SweepStats& stats, double threshold)
{
    int good = 0;
    for (const auto& e : stats.errors)
        good += e && *e <= threshold;
    return stats.errors.empty() ? 0 : double(good) / stats.errors.size();
}

// The median over the frames that have an error. Lost frames don't raise it, so it must be read
// beside the precision: for 1, 3, 7 and none the middle value is 3.
double MedianError(const SweepStats& stats)
{
    std::vector<double> values;
    for (const auto& e : stats.errors) {
        if (e)
            values.push_back(*e);
    }
    return Percentile(values, 0.5);
}

// Pools the frames themselves, so figures over several sweeps weigh every frame alike.
// Back-to-back pairs were counted inside each sweep, so joining two makes no new pair.
void Merge(SweepStats& into, const SweepStats& from)
{
    into.errors.insert(into.errors.end(), from.errors.begin(), from.errors.end());
    into.trackingMs.insert(into.trackingMs.end(), from.trackingMs.begin(), from.trackingMs.end());
    into.anchorings += from.anchorings;
    into.backToBack += from.backToBack;
}

void PrintRow(const char* label, const SweepStats& s)
{
    std::printf("| %s | %zu | %.3f | %.2f |\n", label, s.errors.size(), Precision(s, 5), MedianError(s));
}

// With the cost per tracked frame: its median and the spikes at the 99th
// percentile, where anchoring shows; and the anchorings that came right
// after another, each a spike on top of a spike.
void PrintTimedRow(const char* label, const SweepStats& s)
{
    std::printf("| %s | %zu | %.3f | %.2f | %.2f | %.2f | %d of %d |\n", label, s.errors.size(), Precision(s, 5),
                MedianError(s), Percentile(s.trackingMs, 0.5), Percentile(s.trackingMs, 0.99), s.backToBack, s.anchorings);
}

// OpenCV's plot font has no degree sign.
std::string AsciiLabel(std::string label)
{
    // The sign takes more than one byte in UTF-8, hence size() for the length to replace. The
    // replacement contains no such sign, so the loop ends: "sweep to 70°" becomes "sweep to 70
    // deg".
    for (std::size_t at; (at = label.find("°")) != std::string::npos;)
        label.replace(at, std::string("°").size(), " deg");
    return label;
}

// 5. Tracking sweeps; 6. the plot.
void Tracking(const PageSet& pages, const std::string& plotPath)
{
    std::map<int, SweepStats> byTilt, byWidth;
    std::vector<std::pair<std::string, SweepStats>> conditions;
    // The values are, in order, blur sigma, noise sigma, brightness and light falloff, as the
    // labels below show. Clean still means noise of sigma 2.
    const SyntheticLook clean{0, 2, 1, 0};
    SweepStats main;
    for (std::size_t p = 0; p < pages.coloured.size(); ++p)
        Merge(main, RunSweep(pages, p, clean, 60, 0.3, &byTilt, &byWidth));
    conditions.push_back({"sweep to 60°, width to 30 %", main});
    // Each look runs the same sweep as the main one, but without the maps, so the tables by tilt
    // and width describe the main sweep alone. The entry with a named field takes SyntheticLook's
    // defaults for the others, noise included.
    const std::pair<const char*, SyntheticLook> looks[] = {
        {"blur sigma 1", {1, 2, 1, 0}},   {"blur sigma 2", {2, 2, 1, 0}},   {"blur sigma 3", {3, 2, 1, 0}},
        {"dim light (x0.5)", {0, 3, 0.5f, 0}}, {"light falling off 50 %", {0, 2, 1, 0.5f}},
        {"noise sigma 6", {0, 6, 1, 0}},
        {"motion blur 15 px, along the rows", {.motionBlurLength = 15}},
    };
    for (const auto& [label, look] : looks) {
        SweepStats s;
        for (std::size_t p = 0; p < pages.coloured.size(); ++p)
            Merge(s, RunSweep(pages, p, look, 60, 0.3, nullptr, nullptr));
        conditions.push_back({label, s});
    }
    SweepStats steep;
    for (std::size_t p = 0; p < pages.coloured.size(); ++p)
        Merge(steep, RunSweep(pages, p, clean, 70, 0.3, nullptr, nullptr));
    conditions.push_back({"sweep to 70°", steep});

    std::printf("## 5. Tracking sweeps (%zu coloured pages, 360 frames each)\n\n| condition | frames | precision at 5 px | "
                "median e_AL px | tracking median ms | tracking p99 ms | anchorings right after one |\n|---|---|---|---|---|---|---|\n",
                pages.coloured.size());
    SweepStats all;
    for (const auto& [label, s] : conditions) {
        PrintTimedRow(label.c_str(), s);
        Merge(all, s);
    }
    PrintTimedRow("**all sweeps**", all);
    std::printf("\n| tilt (main sweep) | frames | precision at 5 px | median e_AL px |\n|---|---|---|---|\n");
    for (const auto& [tilt, s] : byTilt)
        PrintRow((std::to_string(tilt) + "–" + std::to_string(tilt + 10) + "°").c_str(), s);
    std::printf("\n| page width (main sweep) | frames | precision at 5 px | median e_AL px |\n|---|---|---|---|\n");
    for (const auto& [width, s] : byWidth)
        PrintRow((std::to_string(width) + "–" + std::to_string(width + 10) + " %").c_str(), s);
    std::printf("\n");

    // Each curve holds 21 values, for 0 to 20 px, so a value's index is its threshold; the one at
    // 5 equals the precision in the table.
    std::vector<PrecisionCurve> curves;
    for (const auto& [label, s] : conditions) {
        PrecisionCurve curve{AsciiLabel(label), {}};
        for (int t = 0; t <= 20; ++t)
            curve.precision.push_back(Precision(s, t));
        curves.push_back(curve);
    }
    if (WritePrecisionPlot(plotPath, curves))
        std::printf("precision plot: %s\n", plotPath.c_str());
}

} // namespace

// Usage: bench_ar [PLOT.png [SECTIONS]], SECTIONS such as "235" to run only
// those sections.
int main(int argc, char** argv)
{
    // A leading dash is taken as an option, so that it can't become the name of the plot file.
    // Asking for help exits with 0, any other option with 2.
    if (argc > 1 && argv[1][0] == '-') {
        std::printf("usage: bench_ar [PLOT.png [SECTIONS]]  (SECTIONS: digits 1-8, as \"235\")\n");
        const std::string option = argv[1];
        return option == "-h" || option == "--help" ? 0 : 2;
    }
    // Keeps OpenCV to one thread, as the heading of the speed table says; otherwise the times
    // would depend on the machine's cores.
    cv::setNumThreads(1);
    const std::string plot = argc > 1 ? argv[1] : "ar_precision.png";
    // The digits are a set, not a sequence: "52" runs section 2 and then 5.
    const std::string sections = argc > 2 ? argv[2] : "12345678";
    const auto wanted = [&](char section) { return sections.find(section) != std::string::npos; };
    const PageSet pages(3);
    for (std::size_t i = 0; i < pages.targets.size(); ++i) {
        const auto rating = RateTarget(pages.targets[i]);
        std::printf("%s: %d stars, %zu views, %d track points\n", pages.targets[i].name.c_str(), rating.stars,
                    rating.views.size(), rating.trackPoints);
    }
    std::printf("\n");
    if (wanted('1'))
        Speed(pages);
    if (wanted('2'))
        ColdDetection(pages);
    if (wanted('3'))
        FalseFound(pages);
    if (wanted('4'))
        TimeToFound(pages);
    if (wanted('5'))
        Tracking(pages, plot);
    // The colour plot goes into the precision plot's folder: out/plot.png gives out/ar_colour.png.
    // A bare file name has an empty parent path, which leaves ar_colour.png in the working
    // directory.
    if (wanted('6'))
        ColourAccuracy(pages, (std::filesystem::path(plot).parent_path() / "ar_colour.png").string());
    if (wanted('7'))
        ColdDetectionByCondition(pages);
    if (wanted('8'))
        TrackingUnderAHand(pages);
    return 0;
}
