#include "src/scan/JpegEncoder.h"

#include "engine/gfx/ImageCodec.h"

namespace pagelift {

JpegEncoder::~JpegEncoder()
{
    if (worker_.joinable())
        worker_.join();
}

void JpegEncoder::Start(const Bitmap& pixels, int quality)
{
    if (worker_.joinable())
        return;
    worker_ = std::thread([this, copy = pixels, quality] {
        bytes_ = ImageCodec::EncodeJpeg(copy, quality);
        // Last: the main thread reads bytes_ only after seeing the flag.
        done_.store(true, std::memory_order_release);
    });
}

std::vector<std::uint8_t> JpegEncoder::TakeBytes()
{
    if (!IsDone())
        return {};
    return std::move(bytes_);
}

} // namespace pagelift
