#pragma once

#include "engine/ar/CameraSource.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pagelift {

// A real camera (through the platform's capture backend: V4L2 on desktop
// Linux, the NDK camera on Android) or a file: a video, a single image,
// or an image sequence (a folder of images, read in name order, or a pattern
// such as "frame_%04d.png"). Opening fails with a log line and no source.
class VideoCaptureSource : public CameraSource {
public:
    static std::unique_ptr<VideoCaptureSource> OpenDevice(int index, int width = 640, int height = 480);
    static std::unique_ptr<VideoCaptureSource> OpenFile(const std::filesystem::path& path);

    ~VideoCaptureSource() override;
    bool Read(RgbaBuffer& frame) override;

private:
    struct Impl;
    explicit VideoCaptureSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace pagelift
