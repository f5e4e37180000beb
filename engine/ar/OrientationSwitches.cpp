/*
 * Maps a screen orientation to the mirror and quarter-turn switches for sampling the back camera;
 * a value outside the four cases leaves them off.
 */
#include "engine/ar/OrientationSwitches.h"

namespace pagelift {

OrientationSwitches BackCameraSwitches(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientation::LandscapeRight: return {true, false, false};
    case ScreenOrientation::LandscapeLeft: return {false, true, false};
    case ScreenOrientation::Portrait: return {true, true, true};
    case ScreenOrientation::PortraitUpsideDown: return {false, false, true};
    }
    return {};
}

} // namespace pagelift
