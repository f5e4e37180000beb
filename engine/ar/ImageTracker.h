#pragma once

#include "engine/ar/RgbaBuffer.h"
#include "engine/ar/TargetDatabase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace pagelift {

// The page outline in camera pixels: top left, top right, bottom right and
// bottom left of the page as printed.
using PageOutline = std::array<Point2, 4>;

enum class TrackingChange { None, Found, Lost };

struct TargetTrackingResult {
    std::string name;
    // Found from the second verified frame in a row; lost after the third
    // frame in a row without the page, so one bad frame changes nothing.
    bool found = false;
    // Whether this frame itself confirmed the page; false while a found page
    // is missed for a frame or two, when `outline` is the last good one.
    bool seen = false;
    TrackingChange change = TrackingChange::None;
    PageOutline outline{};
};

struct TrackerTimings {
    double detectionMs = 0; // features, matching and checks for pages not followed
    double trackingMs = 0;  // following the pages already found
    int anchorings = 0;     // followed pages placed again on their reference
};

// Finds and follows image targets in camera frames. Each frame, pages that
// are followed from the previous frame are tracked by optical flow; only the
// others are searched for by feature matching, on every frame while no page
// is followed and on every third frame while one is, so a frame that follows
// a page costs a few milliseconds.
class ImageTracker {
public:
    static constexpr int kFoundFrames = 2;
    static constexpr int kLostFrames = 3;

    ImageTracker();
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    // Replaces the targets; every page starts unfound.
    void SetTargets(const std::vector<const TargetRecord*>& targets);

    // Works through one camera frame; results come in the order of the targets.
    const std::vector<TargetTrackingResult>& Process(const RgbaBuffer& frame);

    // Forgets what was found (no changes are reported).
    void Reset();

    const std::vector<TargetTrackingResult>& Results() const;
    const TrackerTimings& LastTimings() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pagelift
