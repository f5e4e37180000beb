/*
 * Turns a short text into a camera choice and opens the source it names: a device, a video file,
 * or a still page image animated as if held by hand. Current picks the text, Parse reads it, and
 * Open builds the source. The override is process-wide state that Current consults on each call,
 * so changing it does not affect a choice already made.
 */
#include "src/scan/CameraChoice.h"

#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/VideoCaptureSource.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "src/shell/DeploymentSettings.h"

#include <charconv>
#include <cmath>

namespace pagelift {

namespace {

constexpr const char* Tag = "CameraChoice";

std::optional<std::string> overrideText;

std::optional<int> Index(std::string_view text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a non-negative number: "2" gives 2, while "2a", "-1", an empty text
    // and a number too large for int give none.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// A page held in front of the camera by a visitor: slightly tilted, drifting
// and turning a little, always wholly in view.
std::optional<SyntheticPose> HeldPage(int frame)
{
    // The different divisors keep the movements out of step. Frame 0 has a tilt of 14 degrees and
    // its centre at (0.5, 0.52); the tilt then stays between 8 and 20 degrees.
    const float t = static_cast<float>(frame);
    SyntheticPose pose;
    pose.tiltDegrees = 14.0f + 6.0f * std::sin(t / 45.0f);
    pose.tiltAxisDegrees = 20.0f * std::sin(t / 70.0f);
    pose.rollDegrees = 4.0f * std::sin(t / 60.0f);
    pose.widthFraction = 0.62f;
    pose.centreX = 0.5f + 0.03f * std::sin(t / 50.0f);
    pose.centreY = 0.5f + 0.02f * std::cos(t / 65.0f);
    return pose;
}

} // namespace

std::optional<CameraChoice> CameraChoice::Parse(std::string_view text)
{
    CameraChoice choice;
    // Only the first colon splits, so a path may contain more of them. A bare "2" and "device:2"
    // both choose device 2.
    const std::size_t colon = text.find(':');
    const std::string_view kind = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? text : text.substr(colon + 1);
    if (kind.empty() || kind == "device") {
        if (const auto index = Index(value)) {
            choice.device = *index;
            return choice;
        }
    } else if ((kind == "file" || kind == "synthetic") && !value.empty()) {
        choice.kind = kind == "file" ? Kind::File : Kind::Synthetic;
        choice.path = std::filesystem::path(value);
        return choice;
    }
    Log::Error(Tag, "not a camera: \"" + std::string(text) + "\" (device:N, file:PATH or synthetic:PAGE_IMAGE)");
    return std::nullopt;
}

CameraChoice CameraChoice::Current()
{
    // An override wins even when it is empty: it then gives the default choice without looking at
    // the deployment settings. Text that does not parse also ends in the default, after Parse has
    // logged it.
    const std::string text = overrideText ? *overrideText : DeploymentSettings::Current().camera;
    if (!text.empty()) {
        if (auto choice = Parse(text))
            return *choice;
    }
    return {};
}

void CameraChoice::Override(std::optional<std::string> text)
{
    overrideText = std::move(text);
}

std::unique_ptr<CameraSource> CameraChoice::Open() const
{
    switch (kind) {
    case Kind::Device: return VideoCaptureSource::OpenDevice(device);
    case Kind::File: return VideoCaptureSource::OpenFile(path);
    case Kind::Synthetic: break;
    }
    // Only the synthetic kind gets this far. An unreadable page image gives a null source, so
    // callers must check the result.
    const std::optional<Bitmap> page = ImageCodec::LoadFile(path);
    if (!page) {
        Log::Error(Tag, "cannot read the synthetic camera's page " + path.string());
        return nullptr;
    }
    RgbaBuffer image(page->Width(), page->Height());
    image.pixels = page->Bytes();
    return std::make_unique<SyntheticCamera>(SyntheticWidth, SyntheticHeight, std::vector<SyntheticPage> { { std::move(image), HeldPage } });
}

} // namespace pagelift
