/*
 * Delivers frames one at a time as tightly packed RGBA. Opening settles where they come from:
 * either an OpenCV capture is opened or a list of image paths is filled. Each read takes the next
 * image from whichever is in use and converts it into the caller's buffer, until there are no
 * more.
 */
#include "engine/ar/VideoCaptureSource.h"

#include "engine/ar/camera/CameraBackend.h"
#include "engine/core/Log.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>

namespace pagelift {

namespace {

constexpr const char* kTag = "VideoCaptureSource";

bool IsImage(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // Lower-cased so that "PAGE.JPG" counts too; the unsigned char keeps negative values from
    // tolower, where they are undefined.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

void ToRgba(const cv::Mat& image, RgbaBuffer& frame)
{
    frame.width = image.cols;
    frame.height = image.rows;
    frame.pixels.resize(std::size_t(image.cols) * image.rows * 4);
    // Wraps the frame's own memory without copying. Size and type already fit the conversion's
    // output, so cvtColor writes in place instead of allocating elsewhere.
    cv::Mat rgba(image.rows, image.cols, CV_8UC4, frame.pixels.data());
    const int code = image.channels() == 1 ? cv::COLOR_GRAY2RGBA
                     : image.channels() == 4 ? cv::COLOR_BGRA2RGBA
                                             : cv::COLOR_BGR2RGBA;
    cv::cvtColor(image, rgba, code);
}

} // namespace

// Either a capture (camera, video, pattern) or a list of image files.
struct VideoCaptureSource::Impl {
    cv::VideoCapture capture;
    std::vector<std::filesystem::path> images;
    std::size_t next = 0;

    bool Read(cv::Mat& image)
    {
        if (capture.isOpened())
            return capture.read(image) && !image.empty();
        // An unreadable file is logged and skipped, so it does not end the sequence. `next` has
        // already moved on, hence `next - 1` in the warning.
        while (next < images.size()) {
            image = cv::imread(images[next++].string(), cv::IMREAD_COLOR);
            if (!image.empty())
                return true;
            Log::Warning(kTag, "cannot read image " + images[next - 1].string());
        }
        return false;
    }
};

VideoCaptureSource::VideoCaptureSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
VideoCaptureSource::~VideoCaptureSource() = default;

std::unique_ptr<VideoCaptureSource> VideoCaptureSource::OpenDevice(int index, int width, int height)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->capture.open(index, CameraCaptureApi())) {
        Log::Error(kTag, "cannot open camera " + std::to_string(index));
        return nullptr;
    }
    // Only a request: the camera may deliver another size, and ToRgba takes each frame's size from
    // the image itself.
    impl->capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
    impl->capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    return std::unique_ptr<VideoCaptureSource>(new VideoCaptureSource(std::move(impl)));
}

std::unique_ptr<VideoCaptureSource> VideoCaptureSource::OpenFile(const std::filesystem::path& path)
{
    auto impl = std::make_unique<Impl>();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
            if (entry.is_regular_file() && IsImage(entry.path()))
                impl->images.push_back(entry.path());
        }
        // Directory order is unspecified. Sorting compares text, so "frame_10.png" comes before
        // "frame_2.png" unless numbers are zero-padded.
        std::sort(impl->images.begin(), impl->images.end());
    } else if (IsImage(path) && path.string().find('%') == std::string::npos) {
        impl->images.push_back(path);
    } else if (!impl->capture.open(path.string(), cv::CAP_ANY)) {
        Log::Error(kTag, "cannot open " + path.string());
        return nullptr;
    }
    if (!impl->capture.isOpened() && impl->images.empty()) {
        Log::Error(kTag, "no images in " + path.string());
        return nullptr;
    }
    return std::unique_ptr<VideoCaptureSource>(new VideoCaptureSource(std::move(impl)));
}

bool VideoCaptureSource::Read(RgbaBuffer& frame)
{
    cv::Mat image;
    if (!impl_->Read(image))
        return false;
    ToRgba(image, frame);
    return true;
}

} // namespace pagelift
