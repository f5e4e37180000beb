/*
 * Checks the colour arithmetic and the removal of room light from a captured page. DeltaE2000 and
 * LabFromSrgb are compared with known values first, since MeanDeltaE relies on them to judge the
 * corrected pictures. Most correction tests start from a FlatPage, lay a known light over it with
 * UnderLight and expect ColourCorrection to take it out again, or to fall back to white balance or
 * to no change. The tests with a SyntheticCamera run the same correction inside RegionCapture,
 * where frames follow each other and the correction can be switched off. The last test covers the
 * stored setting.
 */
#include "engine/ar/ColourCorrection.h"
#include "engine/ar/ColourDifference.h"
#include "engine/ar/ColouringPage.h"
#include "engine/ar/RegionCapture.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/TrueColoursSetting.h"
#include "engine/ar/vision/RgbaView.h"
#include "engine/io/SettingsStore.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

namespace pagelift {
namespace {

// The published CIEDE2000 test data (Sharma, Wu and Dalal, 2005): all 34
// pairs, with their differences to four decimals. They cover the hue
// wrap-around, neutral colours and the blue region's rotation term.
TEST(ColourDifference, DeltaE2000MatchesThePublishedPairs)
{
    struct Pair {
        LabColour first, second;
        double deltaE;
    };
    // Pairs 9 to 12 differ only in the last digit of one b value, 0.0009 to 0.0012. Between 0.0010
    // and 0.0011 the second hue passes the point opposite the first, the mean hue flips to the
    // other side and the result jumps from 7.1792 to 7.2195.
    const Pair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
        {{50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},
        {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
        {{50, -1.1848, -84.8006}, {50, 0, -82.7485}, 1.0000},
        {{50, -0.9009, -85.5211}, {50, 0, -82.7485}, 1.0000},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, -1, 2}, {50, 0, 0}, 2.3669},
        {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0009}, 7.1792},
        {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0010}, 7.1792},
        {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0011}, 7.2195},
        {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0012}, 7.2195},
        {{50, -0.0010, 2.4900}, {50, 0.0009, -2.4900}, 4.8045},
        {{50, -0.0010, 2.4900}, {50, 0.0010, -2.4900}, 4.8045},
        {{50, -0.0010, 2.4900}, {50, 0.0011, -2.4900}, 4.7461},
        {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
        {{50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
        {{50, 2.5, 0}, {50, 3.2972, 0}, 1.0000},
        {{50, 2.5, 0}, {50, 1.8634, 0.5757}, 1.0000},
        {{50, 2.5, 0}, {50, 3.2592, 0.3350}, 1.0000},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
        {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
        {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
        {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const auto& p : pairs) {
        // The number comes from the element's address, so the loop variable has to stay a
        // reference; pairs count from 1.
        const int number = int(&p - pairs) + 1;
        // Half a unit of the fourth decimal, the most that rounding can have taken from the
        // expected value.
        EXPECT_NEAR(DeltaE2000(p.first, p.second), p.deltaE, 5e-5) << "pair " << number;
        // The difference must not depend on which colour comes first.
        EXPECT_NEAR(DeltaE2000(p.second, p.first), p.deltaE, 5e-5) << "pair " << number << " reversed";
    }
}

TEST(ColourDifference, SrgbToLabUnderD65)
{
    struct Case {
        std::uint8_t r, g, b;
        LabColour lab;
    };
    // Greys must come out with a and b near 0. Level 119 gives L of about 50.03, inside the
    // tolerance of 0.05 around 50.
    const Case cases[] = {
        {255, 255, 255, {100, 0, 0}},
        {0, 0, 0, {0, 0, 0}},
        {255, 0, 0, {53.2408, 80.0925, 67.2032}},
        {0, 0, 255, {32.2970, 79.1875, -107.8602}},
        {119, 119, 119, {50.0, 0, 0}},
    };
    for (const auto& c : cases) {
        const LabColour lab = LabFromSrgb(c.r, c.g, c.b);
        EXPECT_NEAR(lab.L, c.lab.L, 0.05) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lab.a, c.lab.a, 0.05);
        EXPECT_NEAR(lab.b, c.lab.b, 0.05);
    }
}

// Light multiplies linear values, not encoded ones, so the helpers below decode with this, scale,
// and go back through Encode.
double Linear(std::uint8_t v)
{
    return SrgbToLinear(v / 255.0);
}

// The clamp keeps a value above full white, as a tint can produce, at 255; without it the cast to
// eight bits could wrap to a dark value.
std::uint8_t Encode(double l)
{
    return std::uint8_t(std::lround(255 * LinearToSrgb(std::clamp(l, 0.0, 1.0))));
}

// A light as a function of the position over the page (u, v from -1 to 1),
// per channel in linear light.
using LightField = std::function<std::array<double, 3>(double u, double v)>;

// Gives the picture a camera would see of the flat page under the light: each channel is
// multiplied in linear light and the result is opaque.
RgbaBuffer UnderLight(const RgbaBuffer& flat, const LightField& light)
{
    RgbaBuffer lit(flat.width, flat.height);
    for (int y = 0; y < flat.height; ++y) {
        for (int x = 0; x < flat.width; ++x) {
            // Samples at pixel centres: over 512 columns, x = 0 gives u = 0.5 / 512 * 2 - 1, about
            // -0.998, and the last column +0.998. Rows count downwards, so v = -1 is the top of
            // the page.
            const auto l = light((x + 0.5) / flat.width * 2 - 1, (y + 0.5) / flat.height * 2 - 1);
            const std::size_t i = (std::size_t(y) * flat.width + x) * 4;
            for (int c = 0; c < 3; ++c)
                lit.pixels[i + c] = Encode(Linear(flat.pixels[i + c]) * l[std::size_t(c)]);
            lit.pixels[i + 3] = 255;
        }
    }
    return lit;
}

// Both pictures must have the same size and not be empty, as the sum is divided by the number of
// samples.
double MeanDeltaE(const RgbaBuffer& a, const RgbaBuffer& b)
{
    double sum = 0;
    std::size_t n = 0;
    // Takes every seventh pixel to save time. A row of 512 is 73 * 7 + 1 pixels, so the sampled
    // columns shift by one from row to row instead of forming stripes.
    for (std::size_t i = 0; i < a.pixels.size(); i += 4 * 7, ++n) {
        sum += DeltaE2000(LabFromSrgb(a.pixels[i], a.pixels[i + 1], a.pixels[i + 2]),
                          LabFromSrgb(b.pixels[i], b.pixels[i + 1], b.pixels[i + 2]));
    }
    return sum / double(n);
}

double Psnr(const RgbaBuffer& a, const RgbaBuffer& b)
{
    cv::Mat ma, mb;
    // Alpha is dropped first: an equal fourth channel would count as free of error and lift the
    // result by about 1.25 dB.
    cv::cvtColor(vision::RgbaView(a), ma, cv::COLOR_RGBA2RGB);
    cv::cvtColor(vision::RgbaView(b), mb, cv::COLOR_RGBA2RGB);
    return cv::PSNR(ma, mb);
}

// A coloured page as the capture shows it flat, and its target.
struct FlatPage {
    // Built from the uncoloured artwork; its reference is what the correction needs to know where
    // bare paper should be.
    TargetRecord target;
    RgbaBuffer flat;

    // The seed fixes the artwork and seed + 1 the colours, so two pages with the same seed share
    // their drawing whatever their margins are.
    explicit FlatPage(Margin margin, std::uint32_t seed = 21)
    {
        const RgbaBuffer art = DrawLineArtPage(seed, 840, 594);
        target = BuildTarget("page", 297, 210, art);
        const RgbaBuffer coloured = ColourInPage(art, seed + 1, margin);
        flat = RgbaBuffer(512, 362);
        // The resize lands in flat's own pixels because the view already has the size and type
        // asked for; with another size OpenCV would allocate a new picture and leave flat
        // unfilled.
        cv::Mat into = vision::RgbaView(flat);
        cv::resize(vision::RgbaView(coloured), into, into.size(), 0, 0, cv::INTER_AREA);
    }
};

std::array<double, 3> Tint(float kelvin)
{
    const auto g = ColourTemperatureGains(kelvin);
    return {g[0], g[1], g[2]};
}

TEST(ColourCorrection, KnownLightOverThePageIsDividedOut)
{
    struct Case {
        const char* name;
        LightField light;
    };
    const Case cases[] = {
        {"warm lamp, 2:1 from left to right",
         [](double u, double) {
             const auto t = Tint(3000);
             // From 0.55 * 4/3 = 0.73 at the left edge to 0.55 * 2/3 = 0.37 at the right, the 2:1
             // of the name.
             const double l = 0.55 * (1 - u / 3);
             return std::array<double, 3>{l * t[0], l * t[1], l * t[2]};
         }},
        {"cool and dim, falling towards the top",
         [](double, double v) {
             const auto t = Tint(8000);
             // 0.14 at the top edge, where v is -1, and 0.26 at the bottom.
             const double l = 0.2 * (1 + 0.3 * v);
             return std::array<double, 3>{l * t[0], l * t[1], l * t[2]};
         }},
        {"daylight, darker corners",
         [](double u, double v) {
             // 0.8 in the middle and half of that, 0.4, in the corners, where u * u + v * v is 2.
             const double l = 0.8 * (1 - 0.25 * (u * u + v * v));
             return std::array<double, 3>{l, l, l};
         }},
    };
    const FlatPage page(Margin::LeftWhite);
    for (const auto& c : cases) {
        const RgbaBuffer raw = UnderLight(page.flat, c.light);
        // A new object for each case, so that no light estimated for the previous one can help or
        // disturb.
        ColourCorrection correction;
        correction.SetReference(page.target.reference);
        RgbaBuffer out;
        correction.Correct(raw, out);
        EXPECT_EQ(correction.Mode(), CorrectionMode::PaperField) << c.name;
        // Guards the test itself: if the light hardly changed the page, an untouched capture would
        // pass the limits below.
        EXPECT_GT(MeanDeltaE(raw, page.flat), 8) << c.name << ": the light must matter";
        EXPECT_LE(MeanDeltaE(out, page.flat), 2.5) << c.name;
        EXPECT_GE(Psnr(out, page.flat), 30) << c.name;
        // The light itself, at the page's middle and a corner.
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{0.9, -0.9}}) {
            // The ratio compares brightness as well as tint, so an estimate with the right colour
            // but the wrong strength fails too. The second point lies near the top right corner.
            const auto want = c.light(u, v);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(correction.Light().At(ch, u, v) / want[std::size_t(ch)], 1, 0.04) << c.name << " channel " << ch;
        }
    }
}

// Paints the white margin of a flat page (texels untouched by crayon) and
// darkens the rest in linear light.
RgbaBuffer Repaint(const RgbaBuffer& flat, const std::array<std::uint8_t, 3>& margin, double rest)
{
    RgbaBuffer out = flat;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        // Decided on the flat page's own values: a single channel below 253 is enough to count as
        // drawn on.
        const bool white = flat.pixels[i] >= 253 && flat.pixels[i + 1] >= 253 && flat.pixels[i + 2] >= 253;
        // With rest at 1 the drawn parts keep their colour. At 0.5 their light is halved, not
        // their encoded value: 188 becomes 137, not 94.
        for (int c = 0; c < 3; ++c)
            out.pixels[i + c] = white ? margin[std::size_t(c)] : Encode(Linear(flat.pixels[i + c]) * rest);
    }
    return out;
}

// Margins that do not show bare paper leave nothing to fit the light to:
// the white balance takes over, and nothing fails.
TEST(ColourCorrection, WithoutPaperFallsBackToWhiteBalance)
{
    // Both use the default seed and so the same artwork, which is why the target of one can serve
    // as reference for the pages of both.
    const FlatPage coloured(Margin::ColouredIn), white(Margin::LeftWhite);
    struct Case {
        const char* name;
        RgbaBuffer page;
    };
    const Case cases[] = {
        {"margin coloured in", coloured.flat},
        // The colour of a warm lamp, but the regions left white are brighter.
        {"pale orange margin", Repaint(white.flat, {255, 215, 170}, 1)},
        // Nothing on the page is brighter, but no lamp has that colour.
        {"light green margin, dark crayon", Repaint(white.flat, {200, 255, 200}, 0.5)},
    };
    const auto warm = [](double, double) {
        const auto t = Tint(3500);
        return std::array<double, 3>{0.6 * t[0], 0.6 * t[1], 0.6 * t[2]};
    };
    for (const auto& c : cases) {
        const RgbaBuffer raw = UnderLight(c.page, warm);
        ColourCorrection correction;
        correction.SetReference(coloured.target.reference);
        RgbaBuffer out;
        correction.Correct(raw, out);
        EXPECT_EQ(correction.Mode(), CorrectionMode::WhiteBalance) << c.name;
        ASSERT_EQ(out.width, raw.width);
        ASSERT_EQ(out.height, raw.height);
        // Only the first case, recognised by its address, has to come out closer to the true page,
        // with the error at least halved. For the repainted margins the mode and the size are all
        // that is checked.
        if (&c == cases) {
            EXPECT_LT(MeanDeltaE(out, c.page), MeanDeltaE(raw, c.page) / 2) << "the regions left white set the balance";
        }
    }

    // Nothing bright enough to go by at all: the capture passes through.
    RgbaBuffer dark(512, 362), out;
    ColourCorrection fresh;
    fresh.SetReference(coloured.target.reference);
    fresh.Correct(dark, out);
    EXPECT_EQ(fresh.Mode(), CorrectionMode::None);
    EXPECT_EQ(out.pixels, dark.pixels);
    // And without a reference there is nothing to tell paper from crayon.
    ColourCorrection blind;
    // The buffer still holds the dark picture from before, so equality also shows that passing
    // through overwrites the output.
    blind.Correct(coloured.flat, out);
    EXPECT_EQ(blind.Mode(), CorrectionMode::None);
    EXPECT_EQ(out.pixels, coloured.flat.pixels);
}

// The largest relative difference of two lights over the page.
double Change(const PaperLight& a, const PaperLight& b)
{
    // Compares 5 x 5 points in three channels. Steps of 0.5 are exact in binary, so the loops do
    // reach the edge at 1. The change is relative to the first light: from 1 to 2 counts as 1,
    // from 2 to 1 as 0.5.
    double most = 0;
    for (int c = 0; c < 3; ++c) {
        for (double u = -1; u <= 1; u += 0.5) {
            for (double v = -1; v <= 1; v += 0.5)
                most = std::max(most, std::abs(b.At(c, u, v) / a.At(c, u, v) - 1));
        }
    }
    return most;
}

// Under a fixed scene, sensor noise must not make the live model flicker;
// a light switched on must still be followed within a few frames.
TEST(ColourCorrection, StableUnderAFixedSceneAndFollowsARealChange)
{
    const FlatPage page(Margin::LeftWhite);
    // The same seeds as FlatPage uses by default, so the paper reference set below belongs to the
    // page in front of the camera.
    const RgbaBuffer art = DrawLineArtPage(21, 840, 594);
    const RgbaBuffer coloured = ColourInPage(art, 22, Margin::LeftWhite);
    // The pose never changes, so what moves the estimate is the noise and the settling exposure,
    // not the page.
    SyntheticCamera camera(640, 360, {{coloured, [](int) { return std::optional(SyntheticPose{30, 20, 3, 0.6f, 0.5f, 0.5f}); }}});
    SyntheticLook look;
    look.noiseSigma = 3;
    look.colourTemperature = 3500;
    look.lightRatio = 3;
    look.exposureTarget = 118;
    camera.SetLook(look);
    RegionCapture capture;
    capture.SetPlaneExtents(297, 210);
    capture.SetPaperReference(page.target.reference);
    RgbaBuffer frame;
    double steadiest = 0;
    PaperLight last;
    for (int f = 0; f < 24; ++f) {
        ASSERT_TRUE(camera.Read(frame));
        capture.Update(frame, *camera.GroundTruth()[0]);
        // An ASSERT, because the light compared below means a paper fit only in this mode.
        ASSERT_EQ(capture.Correction().Mode(), CorrectionMode::PaperField) << "frame " << f;
        // The exposure settles over the first frames.
        if (f >= 8)
            steadiest = std::max(steadiest, Change(last, capture.Correction().Light()));
        // Kept for every frame, so each comparison is between neighbours, from frame 8 to 23.
        // After the loop it holds the light before the switch, which the last check needs.
        last = capture.Correction().Light();
    }
    // 1 % of light moves paper white by less than 0.5 in L*: no visible step.
    EXPECT_LT(steadiest, 0.01);

    look.exposureTarget = 0;
    look.illuminance = 0.5;
    camera.SetLook(look);
    // The capture keeps its history across the switch and gets four frames to reach the new light;
    // the six after that may move it by less than 3 %.
    for (int f = 0; f < 4; ++f) {
        ASSERT_TRUE(camera.Read(frame));
        capture.Update(frame, *camera.GroundTruth()[0]);
    }
    const PaperLight settled = capture.Correction().Light();
    for (int f = 0; f < 6; ++f) {
        ASSERT_TRUE(camera.Read(frame));
        capture.Update(frame, *camera.GroundTruth()[0]);
    }
    EXPECT_LT(Change(settled, capture.Correction().Light()), 0.03) << "settled within four frames";
    // Without this, an estimate stuck at the old light would pass as settled.
    EXPECT_GT(Change(last, settled), 0.2) << "the change itself was followed";
}

TEST(ColourCorrection, SwitchedOffTheCaptureIsTheCamerasPixels)
{
    const FlatPage page(Margin::LeftWhite);
    const RgbaBuffer coloured = ColourInPage(DrawLineArtPage(21, 840, 594), 22, Margin::LeftWhite);
    SyntheticCamera camera(800, 600, {{coloured, [](int) { return std::optional(SyntheticPose{25, 40, 0, 0.7f, 0.5f, 0.5f}); }}});
    SyntheticLook look;
    look.colourTemperature = 4000;
    look.lightRatio = 2;
    camera.SetLook(look);
    // Three captures see the same frames: plain has no paper reference, on has one, and off has
    // one but is told not to use it.
    RegionCapture plain, on, off;
    off.SetTrueColours(false);
    for (RegionCapture* capture : {&plain, &on, &off}) {
        capture->SetPlaneExtents(297, 210);
        if (capture != &plain)
            capture->SetPaperReference(page.target.reference);
    }
    EXPECT_TRUE(on.TrueColours()) << "on unless turned off";
    RgbaBuffer frame;
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(camera.Read(frame));
        // Each gets the same frame and outline, so differences between the targets come from the
        // correction alone.
        for (RegionCapture* capture : {&plain, &on, &off})
            capture->Update(frame, *camera.GroundTruth()[0]);
    }
    EXPECT_EQ(off.Target().pixels, plain.Target().pixels) << "as the capture was drawn before any correction";
    EXPECT_NE(on.Target().pixels, off.Target().pixels);

    // Turned off on the way: the next frame is raw again, in the same target.
    const int generation = on.TargetGeneration();
    // Three corrected frames lie behind this capture, so equality with the one that was off
    // throughout shows that nothing of the correction lingers.
    on.SetTrueColours(false);
    ASSERT_TRUE(camera.Read(frame));
    on.Update(frame, *camera.GroundTruth()[0]);
    off.Update(frame, *camera.GroundTruth()[0]);
    EXPECT_EQ(on.Target().pixels, off.Target().pixels);
    EXPECT_EQ(on.TargetGeneration(), generation);
}

TEST(ColourCorrection, SettingIsOnUntilTurnedOff)
{
    test::TempDir dir;
    SettingsStore store(dir.Path() / "settings.db", nullptr);
    EXPECT_TRUE(TrueColoursSetting(store));
    ASSERT_TRUE(SetTrueColoursSetting(store, false));
    // The fallback of 7 tells a stored 0 from a missing key: the choice has to be written, not
    // merely assumed.
    EXPECT_EQ(store.GetInt("TrueColours", 7), 0);
    EXPECT_FALSE(TrueColoursSetting(store));
    ASSERT_TRUE(SetTrueColoursSetting(store, true));
    EXPECT_TRUE(TrueColoursSetting(store));
}

} // namespace
} // namespace pagelift
