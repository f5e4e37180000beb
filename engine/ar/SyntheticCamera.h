#pragma once

#include "engine/ar/CameraSource.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/SyntheticHand.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pagelift {

// Where a page lies in front of the synthetic camera.
struct SyntheticPose {
    // Angle between the page's normal and the viewing axis, and the direction
    // in the page plane of the axis it turns about (0: about the page's
    // horizontal axis, so the top edge tips away).
    float tiltDegrees = 0;
    float tiltAxisDegrees = 0;
    // Turn within the page plane.
    float rollDegrees = 0;
    // Width of the page over the frame's width when seen head-on at this
    // distance.
    float widthFraction = 0.6f;
    // Where the page's centre appears, as fractions of the frame.
    float centreX = 0.5f;
    float centreY = 0.5f;
};

// How the frame looks beyond the geometry.
struct SyntheticLook {
    float blurSigma = 0;   // Gaussian blur, in pixels
    float noiseSigma = 2;  // sensor noise, in grey levels
    float gain = 1;        // overall light
    float gradient = 0;    // light falling off across the frame (0..1)

    // The room's light, on the scene in linear light before the camera sees
    // it. The camera is balanced for daylight: a lamp of 3000 K comes out
    // orange. The light falls off evenly across the frame from its brightest
    // side, lightRatio times brighter than the opposite one; direction 0 is
    // brightest at the left, 90 at the top.
    float colourTemperature = 6500;
    float lightRatio = 1;
    float lightDirectionDegrees = 0;
    float illuminance = 1;
    // The camera's automatic exposure: it aims at this mean grey level of the
    // frame (0 keeps the exposure fixed), closing half of the gap each frame
    // as phone cameras settle. Raising the exposure raises the noise with the
    // square root of the gain.
    float exposureTarget = 0;
    // Motion blur, as a phone moved during the exposure gives: the frame
    // smeared evenly along a line of this length in pixels (0: none), in
    // this direction (0: along the rows, 90: down the columns).
    float motionBlurLength = 0;
    float motionBlurDegrees = 0;
};

// Linear-light gains for red, green and blue of a black body at `kelvin`,
// relative to 6500 K, with the luminance kept.
std::array<float, 3> ColourTemperatureGains(float kelvin);

struct SyntheticPage {
    RgbaBuffer image;
    // The page's pose at a frame number; none while the page is out of view.
    std::function<std::optional<SyntheticPose>(int frame)> pose;
    // A hand on the page at a frame number; none (or no function) while the
    // page is not held.
    std::function<std::optional<SyntheticHand>(int frame)> hand = nullptr;
};

// A camera that films pages moving under perspective over a cluttered
// background, and knows where each page's corners truly are in every frame.
class SyntheticCamera : public CameraSource {
public:
    SyntheticCamera(int width, int height, std::vector<SyntheticPage> pages, std::uint32_t seed = 1);
    ~SyntheticCamera() override;

    bool Read(RgbaBuffer& frame) override;

    void SetLook(const SyntheticLook& look);
    // Frames to deliver before Read reports the end; unlimited by default.
    void SetFrameCount(int count);

    // The frame number the next Read delivers.
    int FrameIndex() const;
    // True corners (TL, TR, BR, BL) of each page in the last frame read.
    const std::vector<std::optional<PageOutline>>& GroundTruth() const;

    // The focal length in pixels of the camera model (its horizontal field of
    // view is about 58 degrees).
    double FocalLength() const;
    // The exposure the camera used for the last frame (1 without automatic
    // exposure).
    double Exposure() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pagelift
