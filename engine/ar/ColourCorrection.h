#pragma once

#include "engine/ar/PaperMap.h"
#include "engine/ar/RgbaBuffer.h"

#include <array>

namespace pagelift {

// The light that bare paper sends back at each point of the page, per
// channel in linear light (1 = the page's own white): a quadratic over the
// page, which follows a lamp's falloff and a colour cast together. u and v
// run from -1 to 1 across the capture.
struct PaperLight {
    // Per channel: 1, u, v, u², uv, v².
    std::array<std::array<double, 6>, 3> terms{};

    static PaperLight Uniform(double red, double green, double blue);
    double At(int channel, double u, double v) const;
};

// How the last capture was corrected.
enum class CorrectionMode {
    // Passed through as it was: no page reference, or nothing to go by yet.
    None,
    // From the paper the page shows: light falloff and cast over the page.
    PaperField,
    // Too little paper seen: one gain per channel from the brightest texels
    // away from the lines.
    WhiteBalance,
};

// Makes a capture true to the paper: from the texels the page's reference
// marks as bare paper, fits the light over the page and divides it out, so
// that the paper comes out white and the crayon colours as a flatbed scan
// shows them, whatever the room's lamps and the camera's exposure did.
//
// The estimate is smoothed from frame to frame so the live model does not
// flicker; a real change of light (a lamp switched, the exposure jumping) is
// followed within a few frames.
class ColourCorrection {
public:
    // The target's reference line map tells paper from lines; the same
    // reference again changes nothing.
    void SetReference(const GrayBuffer& lineMap);
    void ClearReference();
    // Forgets the light seen so far: the next capture starts afresh.
    void Reset();

    // Writes the corrected `raw` into `out` (resized to match; it may be
    // `raw` itself). Without a reference, or before any light could be
    // estimated, `out` is `raw`.
    void Correct(const RgbaBuffer& raw, RgbaBuffer& out);

    CorrectionMode Mode() const { return mode_; }
    // The smoothed light divided out of the last capture.
    const PaperLight& Light() const { return light_; }

private:
    bool Estimate(const RgbaBuffer& raw, PaperLight& estimate);
    void Follow(const PaperLight& estimate);
    void Apply(const RgbaBuffer& raw, RgbaBuffer& out) const;

    GrayBuffer reference_;
    PaperMap map_;
    PaperLight light_;
    bool haveLight_ = false;
    bool steady_ = false;
    unsigned frame_ = 0;
    CorrectionMode mode_ = CorrectionMode::None;
    CorrectionMode estimateMode_ = CorrectionMode::None;
};

} // namespace pagelift
