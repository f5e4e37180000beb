#pragma once

#include <cstdint>

namespace pagelift {

// Colour as people see it: sRGB's transfer curve, CIELAB under the D65 white
// (as sRGB pixels are meant to be seen) and the CIEDE2000 difference.
struct LabColour {
    double L = 0;
    double a = 0;
    double b = 0;
};

// The sRGB transfer curve, both ways, on 0..1: encoded value to linear light
// and back.
double SrgbToLinear(double encoded);
double LinearToSrgb(double linear);

// An 8-bit sRGB pixel in CIELAB (D65 white, 2° observer).
LabColour LabFromSrgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The CIEDE2000 colour difference with the parametric factors at 1: about 1
// is the smallest difference most people see side by side, and 5 reads as a
// plainly different shade.
double DeltaE2000(const LabColour& first, const LabColour& second);

} // namespace pagelift
