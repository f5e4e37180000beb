/*
 * Measures how well pages are found in synthetic camera frames whose true outline is known, and
 * prints two Markdown tables. The cold part draws random single frames for each condition and puts
 * each through a freshly reset tracker and through the bare detector, so the two shares can be
 * compared on the same pictures. The held part films a moving page with a hand passing over it,
 * gives each run a new tracker, and merges per-frame statistics both by planned and by momentary
 * hand cover. Seeds are fixed, so the pictures repeat from run to run.
 */
#include "bench/ar/HeldPageBench.h"

#include "engine/ar/RegionCapture.h"
#include "engine/ar/vision/Detector.h"
#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/RgbaView.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

namespace pagelift::bench {

namespace {

// The 5 px limits below count pixels of this frame, so another size changes what passes as close.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One table row. Widths and cover are fractions, so 0.35 stands for 35 %; the motion blur defaults
// to none.
struct ColdCase {
    std::string label;
    float minWidth, maxWidth;
    float blurSigma;   // 0: the random look's own
    float handCover;   // 0: no hand
    float motionBlurLength = 0;
    float motionBlurDegrees = 0;
};

// The detection alone, before the tracker's anchoring takes its pose or
// refuses it: the alignment error of the page's own target if detected.
std::optional<double> DetectorAlone(const vision::TargetModel& model, const RgbaBuffer& frame, const PageOutline& truth)
{
    // Only the model of the page in the picture is offered, while the tracker has to choose among
    // all targets. A pose whose corners cannot be projected counts as not detected.
    vision::FrameContext context(vision::GrayFromRgba(vision::RgbaView(frame)));
    const auto pose = vision::Detector().Detect(context, vision::DetectFrameFeatures(context), model);
    vision::Quad outline;
    if (!pose || !vision::ProjectQuad(*pose, model.Corners(), outline))
        return std::nullopt;
    PageOutline found;
    for (int k = 0; k < 4; ++k)
        found[k] = {outline[k].x, outline[k].y};
    return AlignmentError(found, truth);
}

// Both counts refer to all frames of a case: a miss raises neither, and an error of exactly 5 px
// still counts as close.
struct ColdCount {
    int found = 0;
    int close = 0;

    void Add(const std::optional<double>& error)
    {
        found += bool(error);
        close += error && *error <= 5;
    }
};

// 7. Single frames at tilts up to 40°, random everything else.
void RunColdCase(const PageSet& pages, ImageTracker& tracker, const std::vector<vision::TargetModel>& models,
                 const ColdCase& c, Dice& dice)
{
    int total = 0;
    ColdCount tracked, detected;
    std::vector<double> errors;
    for (int i = 0; i < 120; ++i) {
        // Pages and hand edges take turns by index instead of by dice, so they are spread evenly
        // over the 120 frames.
        const std::size_t which = std::size_t(i) % pages.coloured.size();
        const SyntheticPose pose{float(dice.Between(0, 40)), float(dice.Between(0, 360)), float(dice.Between(-30, 30)),
                                 float(dice.Between(c.minWidth, c.maxWidth)), float(dice.Between(0.35, 0.65)),
                                 float(dice.Between(0.35, 0.65))};
        // The hand is drawn even when the case has none, so each frame uses the same 12 draws (6
        // pose, 2 hand, 4 look). Making these draws conditional would shift the random values of
        // the rows that follow.
        const SyntheticHand hand{PageEdge(i % 4), float(dice.Between(0.3, 0.7)), c.handCover, 1, float(dice.Between(-20, 20))};
        SyntheticPage page{pages.coloured[which], [pose](int) { return pose; }};
        if (c.handCover > 0)
            page.hand = [hand](int) { return hand; };
        SyntheticCamera camera(kWidth, kHeight, {page}, std::uint32_t(300 + i));
        // The look is drawn in full first and its blur replaced afterwards, which again keeps the
        // number of draws equal.
        SyntheticLook look = RandomLook(dice);
        if (c.blurSigma > 0)
            look.blurSigma = c.blurSigma;
        look.motionBlurLength = c.motionBlurLength;
        look.motionBlurDegrees = c.motionBlurDegrees;
        camera.SetLook(look);
        RgbaBuffer frame;
        camera.Read(frame);
        // The scene holds one page, so its truth is entry 0, and it is valid only for the frame
        // just read.
        const PageOutline& truth = *camera.GroundTruth()[0];
        ++total;
        const auto error = DetectFromCold(tracker, frame, truth, which);
        tracked.Add(error);
        if (error)
            errors.push_back(*error);
        detected.Add(DetectorAlone(models[which], frame, truth));
    }
    // The divisor is all frames, not the found ones: 90 of 120 gives 75 %. The median error, in
    // contrast, covers found frames only and prints as 0 when there are none.
    const auto percent = [total](int n) { return 100.0 * n / total; };
    std::printf("| %s | %d | %.0f %% | %.0f %% | %.2f | %.0f %% | %.0f %% |\n", c.label.c_str(), total,
                percent(tracked.found), percent(tracked.close), Percentile(errors, 0.5), percent(detected.found),
                percent(detected.close));
}

// 8. A held page moves gently; a hand comes in over an edge from frame 20
// to 60, slides along it, and leaves from frame 180 to 220.
constexpr int kHeldFrames = 240;

// Depends on the frame number alone, so each cover and edge sees the same movement. The slow sines
// have different periods and keep the tilt between 10° and 40° and the width between 0.46 and
// 0.70.
SyntheticPose HeldPose(int f)
{
    return {float(25 + 15 * std::sin(f * 0.021)), float(30 + 40 * std::sin(f * 0.013)), float(8 * std::sin(f * 0.017)),
            float(0.58 + 0.12 * std::sin(f * 0.025)), float(0.5 + 0.06 * std::sin(f * 0.031)),
            float(0.5 + 0.05 * std::cos(f * 0.027))};
}

SyntheticHand HeldHand(int f, PageEdge edge, float cover)
{
    // The smaller of the two ramps wins and is clamped: frame 40 gives 0.5, frames 60 to 180 give
    // 1, frame 200 gives 0.5, and before 20 or after 220 it is 0.
    const float entered = std::clamp(std::min(float(f - 20) / 40, float(220 - f) / 40), 0.f, 1.f);
    return {edge, float(0.5 + 0.15 * std::sin(f * 0.03)), cover, entered, float(10 * std::sin(f * 0.019))};
}

// The vectors are shorter than the frame count, since a frame adds an entry only where its
// measurement exists.
struct HeldStats {
    int frames = 0;
    int found = 0;
    std::vector<double> errors;      // frames found
    std::vector<double> capturePsnr; // frames found
    std::vector<double> trackingMs;  // frames followed
};

// Keeps the raw samples instead of averages, because medians and the 99th percentile cannot be
// combined from partial results.
void Merge(HeldStats& into, const HeldStats& from)
{
    into.frames += from.frames;
    into.found += from.found;
    into.errors.insert(into.errors.end(), from.errors.begin(), from.errors.end());
    into.capturePsnr.insert(into.capturePsnr.end(), from.capturePsnr.begin(), from.capturePsnr.end());
    into.trackingMs.insert(into.trackingMs.end(), from.trackingMs.begin(), from.trackingMs.end());
}

void PrintHeld(const std::string& label, const HeldStats& s)
{
    int good = 0;
    for (double e : s.errors)
        good += e <= 5;
    // Precision is the share of found frames within 5 px, so lost frames lower only the column
    // before it. Empty statistics print zeros instead of dividing by zero.
    std::printf("| %s | %d | %.1f %% | %.3f | %.2f | %.1f | %.2f | %.2f |\n", label.c_str(), s.frames,
                s.frames ? 100.0 * s.found / s.frames : 0, s.errors.empty() ? 0 : double(good) / s.errors.size(),
                Percentile(s.errors, 0.5), Percentile(s.capturePsnr, 0.5), Percentile(s.trackingMs, 0.5),
                Percentile(s.trackingMs, 0.99));
}

// The capture through the tracked outline against the capture through the
// true one, on the same frame: a tracked outline that the hand drags along
// smears the page and the hand.
double CapturePsnr(const RgbaBuffer& frame, const PageOutline& tracked, const PageOutline& truth)
{
    // Two new captures with equal settings, so nothing carries over from earlier frames and the
    // outline is the only difference between them. The extents are those the targets were built
    // with.
    RegionCapture a, b;
    for (RegionCapture* capture : {&a, &b}) {
        capture->SetTrueColours(false);
        capture->SetPlaneExtents(297, 210);
    }
    a.Update(frame, tracked);
    b.Update(frame, truth);
    return cv::PSNR(vision::RgbaView(a.Target()), vision::RgbaView(b.Target()));
}

HeldStats RunHeld(const PageSet& pages, std::size_t which, PageEdge edge, float cover, std::map<int, HeldStats>& byCover)
{
    // A new tracker with a single target, so result 0 is this page and no earlier run can help or
    // hinder it.
    ImageTracker tracker;
    tracker.SetTargets({&pages.targets[which]});
    const RgbaBuffer& image = pages.coloured[which];
    SyntheticPage page{image, [](int f) { return std::optional(HeldPose(f)); },
                       [edge, cover](int f) { return std::optional(HeldHand(f, edge, cover)); }};
    // The seed varies with page and edge but not with cover, so the three covers are compared
    // under the same one.
    SyntheticCamera camera(kWidth, kHeight, {page}, std::uint32_t(which * 17 + int(edge) + 3));
    HeldStats stats;
    RgbaBuffer frame;
    for (int i = 0; i < kHeldFrames && camera.Read(frame); ++i) {
        const auto& r = tracker.Process(frame)[0];
        // The first frames are processed but left out of the statistics, so the start-up does not
        // count as lost frames.
        if (i < ImageTracker::kFoundFrames)
            continue;
        HeldStats one;
        one.frames = 1;
        // Tracking time is taken only from frames in which detection took practically no time,
        // which keeps the cost of searching out of the figures.
        if (r.seen && tracker.LastTimings().detectionMs < 0.001)
            one.trackingMs.push_back(tracker.LastTimings().trackingMs);
        if (r.found) {
            one.found = 1;
            const PageOutline& truth = *camera.GroundTruth()[0];
            one.errors.push_back(AlignmentError(r.outline, truth));
            one.capturePsnr.push_back(CapturePsnr(frame, r.outline, truth));
        }
        // Recomputes the hand for this frame, so `i` must stay in step with the frame number the
        // camera hands to the page's functions.
        const double covered = HandCover(HeldHand(i, edge, cover), image.width, image.height);
        // Rounds the cover to the nearest ten per cent: 0.26 goes to 30 and 0.24 to 20, hence the
        // ±5 in the row labels.
        Merge(byCover[int(covered * 10 + 0.5) * 10], one);
        Merge(stats, one);
    }
    return stats;
}

} // namespace

void ColdDetectionByCondition(const PageSet& pages)
{
    std::printf("## 7. Detection from cold by condition (single frames, tilt 0–40°)\n\n| condition | frames | found | "
                "found within 5 px | e_AL median px | detector alone: detected | within 5 px |\n"
                "|---|---|---|---|---|---|---|\n");
    ImageTracker tracker;
    // Targets go in page order, so a page's index also picks its result and its model. One tracker
    // serves all cases because it is reset before each frame.
    tracker.SetTargets(pages.Records());
    std::vector<vision::TargetModel> models(pages.targets.begin(), pages.targets.end());
    Dice dice(11);
    std::vector<ColdCase> cases;
    for (int width : {20, 25, 30, 35, 40})
        cases.push_back({"page width " + std::to_string(width) + " %", width / 100.f - 0.01f, width / 100.f + 0.01f, 0, 0});
    for (float sigma : {2.f, 2.5f, 3.f})
        cases.push_back({"blur sigma " + std::to_string(sigma).substr(0, 3), 0.35f, 0.8f, sigma, 0});
    for (int cover : {20, 30, 40})
        cases.push_back({"hand over " + std::to_string(cover) + " %", 0.35f, 0.8f, 0, cover / 100.f});
    for (int width : {25, 35})
        cases.push_back({"page width " + std::to_string(width) + " %, hand over 20 %", width / 100.f - 0.01f,
                         width / 100.f + 0.01f, 0, 0.2f});
    // Last, so that the rows above keep their dice.
    cases.push_back({"motion blur 10 px, along the rows", 0.35f, 0.8f, 0, 0, 10, 0});
    cases.push_back({"motion blur 15 px, along the rows", 0.35f, 0.8f, 0, 0, 15, 0});
    cases.push_back({"motion blur 15 px, diagonal", 0.35f, 0.8f, 0, 0, 15, 45});
    for (const ColdCase& c : cases)
        RunColdCase(pages, tracker, models, c, dice);
    std::printf("\n");
}

void TrackingUnderAHand(const PageSet& pages)
{
    std::printf("## 8. Tracking under a hand (%zu pages x 4 edges, %d frames each; the hand comes in over frames 20–60, "
                "leaves over 180–220)\n\n| hand | frames | found | precision at 5 px (found) | median e_AL px | capture "
                "PSNR median dB | tracking median ms | tracking p99 ms |\n|---|---|---|---|---|---|---|---|\n",
                pages.coloured.size(), kHeldFrames);
    // Collects over all planned covers: a hand on its way to 40 % also adds frames to the lower
    // groups.
    std::map<int, HeldStats> byCover;
    for (int cover : {20, 30, 40}) {
        HeldStats all;
        for (std::size_t p = 0; p < pages.coloured.size(); ++p) {
            for (PageEdge edge : {PageEdge::Top, PageEdge::Right, PageEdge::Bottom, PageEdge::Left})
                Merge(all, RunHeld(pages, p, edge, cover / 100.f, byCover));
        }
        // "Up to" because these rows also hold the frames in which the hand is away or still
        // moving in.
        PrintHeld("up to " + std::to_string(cover) + " %", all);
    }
    for (const auto& [cover, s] : byCover)
        PrintHeld("now " + std::to_string(cover) + " % (±5)", s);
    std::printf("\n");
}

} // namespace pagelift::bench
