#pragma once

#include "engine/ar/ColourCorrection.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/OrientationSwitches.h"
#include "engine/ar/RgbaBuffer.h"
#include "engine/core/Event.h"

#include <filesystem>

namespace pagelift {

struct CaptureSize {
    int width = 0;
    int height = 0;
    bool operator==(const CaptureSize&) const = default;
};

// Lifts a tracked page off the camera image: each frame, the camera image
// inside the page outline is drawn, corrected for perspective, into the
// capture target, which then holds the page as if it had been scanned flat.
//
// The outline's corners are taken as sampling coordinates (u, v) over the
// camera image, 0 to 1 on each axis; the orientation switches act on those
// coordinates, and a corner outside 0..1 puts the page out of bounds.
//
// With true colours on (the default) and the page's reference given, the
// capture is corrected for the room's light (ColourCorrection); off, it is
// the camera's pixels as drawn.
class RegionCapture {
public:
    static constexpr int kDefaultResolution = 512;

    explicit RegionCapture(int resolution = kDefaultResolution);

    // The longer side is `resolution`; the shorter follows the capture
    // plane's extents, truncated to whole texels.
    static CaptureSize SizeFor(int resolution, float planeWidth, float planeHeight);

    // Works the size out again from the capture plane's extents (the
    // target's physical size); a new size replaces the capture target, so
    // readers fetch it each time.
    void SetPlaneExtents(float width, float height);
    void SetResolution(int resolution);

    void SetSwitches(const OrientationSwitches& switches) { switches_ = switches; }
    const OrientationSwitches& Switches() const { return switches_; }

    // Draws the page lying inside `outline` (camera pixels, TL TR BR BL) and
    // raises the bounds signals when the state changes.
    void Update(const RgbaBuffer& camera, const PageOutline& outline);

    const RgbaBuffer& Target() const { return target_; }
    void SetTrueColours(bool on);
    bool TrueColours() const { return trueColours_; }
    // The line map of the tracked page's reference, which tells the colour
    // correction where the paper is.
    void SetPaperReference(const GrayBuffer& lineMap) { correction_.SetReference(lineMap); }
    const ColourCorrection& Correction() const { return correction_; }

    // Saves the capture as "screen_dd_MM_HH_mm_ss.png" (local time) in
    // `folder` and logs "write to " and the path; returns the path, or an
    // empty path if the file could not be written.
    std::filesystem::path SaveCapture(const std::filesystem::path& folder) const;
    // Grows by one each time the capture target is replaced.
    int TargetGeneration() const { return generation_; }
    bool IsOutOfBounds() const { return outOfBounds_; }

    Event<> OutOfBounds;
    Event<> BackInBounds;

private:
    void Resize();

    int resolution_;
    float planeWidth_ = 1;
    float planeHeight_ = 1;
    OrientationSwitches switches_;
    RgbaBuffer target_;
    ColourCorrection correction_;
    bool trueColours_ = true;
    int generation_ = 0;
    bool outOfBounds_ = false;
};

} // namespace pagelift
