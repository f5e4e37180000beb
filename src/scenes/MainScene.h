#pragma once

namespace pagelift {

// Lays out the scan scene "Main" on the 1920x1080 reference: the camera
// picture behind the models, the framing indicator at the top, exit and
// change at the corners and the theme's scan button at the bottom.
class MainScene {
public:
    static void Build();
};

} // namespace pagelift
