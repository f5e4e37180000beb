#pragma once

namespace pagelift {

// How the camera image is sampled for the capture: mirrored along either
// axis and/or turned a quarter (the two image axes swapped), applied in that
// order to the sampling coordinates.
struct OrientationSwitches {
    bool mirrorHorizontally = false;
    bool mirrorVertically = false;
    bool quarterTurn = false;

    bool operator==(const OrientationSwitches&) const = default;
};

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,  // a quarter turn counter-clockwise from portrait
    LandscapeRight, // a quarter turn clockwise from portrait
};

// The switches that keep the back camera's capture upright.
OrientationSwitches BackCameraSwitches(ScreenOrientation orientation);

} // namespace pagelift
