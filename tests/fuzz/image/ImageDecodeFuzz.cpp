// Feeds arbitrary bytes to the image decoders: each must give an image of
// the size it claims or nothing, and never read or write out of bounds.
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void Check(const std::optional<pagelift::Bitmap>& image)
{
    if (!image)
        return;
    const std::size_t expected = std::size_t(image->Width()) * std::size_t(image->Height()) * 4;
    if (image->Empty() || image->ByteSize() != expected)
        std::abort();
    // Touch the last pixel, so a short buffer shows under the address sanitizer.
    volatile std::uint8_t last = image->Data()[expected - 1];
    (void)last;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        pagelift::Log::SetSink([](pagelift::LogLevel, std::string_view) { });
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    Check(pagelift::ImageCodec::Decode(bytes));
    // Each decoder also sees input whose signature would send it elsewhere.
    Check(pagelift::ImageCodec::DecodePng(bytes));
    Check(pagelift::ImageCodec::DecodeJpeg(bytes));
    return 0;
}
