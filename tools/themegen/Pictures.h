#pragma once

#include "engine/gfx/Bitmap.h"

#include <string>

namespace pagelift::themegen {

// The interface pictures of a theme, in its own colours: "backgroundmenu"
// and "backgroundscan" (1920x1080), "playbutton" and "sendbutton" (256x256,
// transparent around the button).
Bitmap InterfacePicture(const std::string& name, Rgba8 themeColour);

} // namespace pagelift::themegen
