/*
 * Converts 8-bit sRGB pixels to CIELAB and measures how far apart two such colours look.
 * LabFromSrgb undoes the transfer curve, goes through XYZ relative to the white point and applies
 * the Lab curve; DeltaE2000 compares two of its results. Nothing is shared between calls, so they
 * may come in any order. Hues stay in degrees between steps and become radians only inside a sine
 * or cosine.
 */
#include "engine/ar/ColourDifference.h"

#include <cmath>
#include <numbers>

namespace pagelift {

namespace {

constexpr double kPi = std::numbers::pi;

// The line takes over near black, where a cube root would be infinitely steep. Both branches give
// 24/116, about 0.207, at kEdge, so there is no jump.
double LabCurve(double t)
{
    constexpr double kEdge = 216.0 / 24389.0;
    constexpr double kSlope = 24389.0 / 27.0;
    return t > kEdge ? std::cbrt(t) : (kSlope * t + 16) / 116;
}

double Degrees(double radians)
{
    return radians * 180 / kPi;
}

double Radians(double degrees)
{
    return degrees * kPi / 180;
}

// Hue angle in degrees, 0..360; 0 for a neutral colour.
double Hue(double b, double a)
{
    if (a == 0 && b == 0)
        return 0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
}

} // namespace

double SrgbToLinear(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

LabColour LabFromSrgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const double r = SrgbToLinear(red / 255.0), g = SrgbToLinear(green / 255.0), b = SrgbToLinear(blue / 255.0);
    // sRGB primaries to XYZ, each row divided by the D65 white's component.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    // White has x, y and z of 1, so it comes out as L 100 with a and b 0; black comes out as 0 in
    // all three.
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double DeltaE2000(const LabColour& first, const LabColour& second)
{
    const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
    const double meanC7 = std::pow((c1 + c2) / 2, 7);
    // Stretches the a axis for weak colours: g is 0.5 at zero chroma and falls towards 0 as chroma
    // passes 25.
    const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
    const double hp1 = Hue(first.b, a1), hp2 = Hue(second.b, a2);

    const double dL = second.L - first.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    // A neutral colour has no hue, so it adds no hue difference. Otherwise the turn is the short
    // one: from 350 to 10 is -340, which becomes 20.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2));

    const double meanL = (first.L + second.L) / 2;
    const double meanC = (cp1 + cp2) / 2;
    // The mean hue goes the short way round the circle; with one colour
    // neutral it is the other's hue.
    double meanH = hp1 + hp2;
    // Hues 350 and 10 sum to 360 and average to 0 here; plain halving would give 180, the opposite
    // hue.
    if (cp1 * cp2 != 0) {
        if (std::abs(hp1 - hp2) <= 180)
            meanH /= 2;
        else
            meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(meanH - 30)) + 0.24 * std::cos(Radians(2 * meanH)) +
                     0.32 * std::cos(Radians(3 * meanH + 6)) - 0.20 * std::cos(Radians(4 * meanH - 63));
    const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double meanC7p = std::pow(meanC, 7);
    const double rc = 2 * std::sqrt(meanC7p / (meanC7p + std::pow(25.0, 7)));
    const double l50 = (meanL - 50) * (meanL - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * meanC;
    const double sh = 1 + 0.015 * meanC * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

} // namespace pagelift
