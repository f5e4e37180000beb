#pragma once

#include "engine/ar/CameraSource.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pagelift {

// Which camera the scan scene films with: a real camera by index, a video or
// picture file (or a folder or pattern of pictures), or the synthetic camera
// showing a page image under a gently moving perspective, for headless runs
// and the demo. Written as "device:0" (or just "0"), "file:PATH" or
// "synthetic:PAGE_IMAGE".
struct CameraChoice {
    enum class Kind { Device, File, Synthetic };

    Kind kind = Kind::Device;
    int device = 0;
    std::filesystem::path path;

    // None (and a log line) for text that names no camera.
    static std::optional<CameraChoice> Parse(std::string_view text);

    // The command line's choice if one was given, else the deployment
    // settings' ("camera" in the config file, PAGELIFT_CAMERA), else the first
    // real camera.
    static CameraChoice Current();
    static void Override(std::optional<std::string> text);

    // None (logged) when the camera or file cannot be opened.
    std::unique_ptr<CameraSource> Open() const;
    // A phone's back camera turns with the screen; the cameras here do not.
    bool IsBackCamera() const { return false; }

    static constexpr int SyntheticWidth = 640;
    static constexpr int SyntheticHeight = 480;
};

} // namespace pagelift
