/*
 * Warps the camera image inside a page outline into a flat capture, then corrects its colours when
 * true colours are on. Changes of plane extents or resolution go through Resize, which replaces
 * the capture when its size differs. Update turns the outline into sampling corners, raises the
 * bounds signals and draws; SaveCapture writes whatever the capture holds at that moment.
 */
#include "engine/ar/RegionCapture.h"

#include "engine/ar/vision/PerspectiveWarp.h"
#include "engine/ar/vision/RgbaView.h"
#include "engine/core/Log.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace pagelift {

RegionCapture::RegionCapture(int resolution) : resolution_(std::max(1, resolution))
{
    Resize();
}

CaptureSize RegionCapture::SizeFor(int resolution, float planeWidth, float planeHeight)
{
    const float longer = std::max(planeWidth, planeHeight);
    const float shorter = std::min(planeWidth, planeHeight);
    // Zero, negative or infinite extents have no usable ratio and give a square.
    if (!(longer > 0) || !(shorter > 0) || !std::isfinite(longer))
        return {resolution, resolution};
    // Extents 3 by 4 at resolution 512 give 512 * 3 / 4 = 384, so 384 by 512; a very thin plane
    // keeps one texel.
    const int side = std::max(1, int(double(resolution) * shorter / longer));
    return planeWidth >= planeHeight ? CaptureSize{resolution, side} : CaptureSize{side, resolution};
}

void RegionCapture::SetPlaneExtents(float width, float height)
{
    planeWidth_ = width;
    planeHeight_ = height;
    Resize();
}

void RegionCapture::SetResolution(int resolution)
{
    resolution_ = std::max(1, resolution);
    Resize();
}

void RegionCapture::Resize()
{
    const CaptureSize size = SizeFor(resolution_, planeWidth_, planeHeight_);
    if (size.width == target_.width && size.height == target_.height)
        return;
    // The new buffer is zeroed, so the capture is blank until the next successful warp.
    target_ = RgbaBuffer(size.width, size.height);
    ++generation_;
}

void RegionCapture::Update(const RgbaBuffer& camera, const PageOutline& outline)
{
    if (camera.Empty() || camera.pixels.size() < std::size_t(camera.width) * camera.height * 4)
        return;
    std::vector<cv::Point2f> sample(4);
    bool outside = false;
    for (int i = 0; i < 4; ++i) {
        // Portrait sets the three switches: in a 640 by 480 frame the corner (160, 192) becomes
        // (0.25, 0.4), mirrored (0.75, 0.6), swapped (0.6, 0.75), and samples at (384, 360).
        float u = outline[i].x / camera.width;
        float v = outline[i].y / camera.height;
        if (switches_.mirrorHorizontally)
            u = 1 - u;
        if (switches_.mirrorVertically)
            v = 1 - v;
        if (switches_.quarterTurn)
            std::swap(u, v);
        // Negated so that a coordinate that is not a number counts as outside.
        outside = outside || !(u >= 0 && u <= 1 && v >= 0 && v <= 1);
        sample[i] = cv::Point2f(u * camera.width, v * camera.height);
    }
    if (outside != outOfBounds_) {
        outOfBounds_ = outside;
        if (outside)
            OutOfBounds.Invoke();
        else
            BackInBounds.Invoke();
    }
    const float w = float(target_.width), h = float(target_.height);
    // Same order as the outline, so corner i of the capture samples corner i of the page. A failed
    // warp also skips the correction, which would otherwise run twice over one picture.
    const std::vector<cv::Point2f> corners = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // A degenerate or twisted outline (corners on a line, sides crossing)
    // has no perspective map that a page could show; the capture keeps its
    // last picture.
    const cv::Matx33d toCamera = cv::getPerspectiveTransform(corners, sample);
    // Corrected in place: one buffer stays in the cache.
    if (vision::WarpPerspective(camera, toCamera, target_) && trueColours_)
        correction_.Correct(target_, target_);
}

void RegionCapture::SetTrueColours(bool on)
{
    if (on == trueColours_)
        return;
    trueColours_ = on;
    // On again, the light is estimated afresh from the next frame.
    correction_.Reset();
}

std::filesystem::path RegionCapture::SaveCapture(const std::filesystem::path& folder) const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "screen_%d_%m_%H_%M_%S.png", &local);
    const std::filesystem::path path = folder / name;
    // OpenCV writes four-channel images from BGRA; without the swap red and blue would change
    // places in the file.
    const cv::Mat rgba = vision::RgbaView(target_);
    cv::Mat bgra;
    cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
    if (!cv::imwrite(path.string(), bgra)) {
        Log::Error("RegionCapture", "cannot write " + path.string());
        return {};
    }
    Log::Info("RegionCapture", "write to " + path.string());
    return path;
}

} // namespace pagelift
