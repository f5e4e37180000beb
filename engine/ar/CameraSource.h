#pragma once

#include "engine/ar/RgbaBuffer.h"

namespace pagelift {

// Where camera frames come from: a device camera, a file, or the synthetic
// camera of tests and the demo. Frames are RGBA, top row first.
class CameraSource {
public:
    virtual ~CameraSource() = default;

    // The next frame into `frame`; false when there is none (the end of a
    // file, or a camera that stopped delivering).
    virtual bool Read(RgbaBuffer& frame) = 0;
};

} // namespace pagelift
