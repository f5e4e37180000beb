/*
 * Turns JPEG bytes into RGBA bitmaps and back through TurboJPEG. Decoding reads the header first,
 * checks the size against MaxSide and only then allocates the bitmap that receives the pixels.
 * Both directions hold the library handle in a smart pointer, so the early returns release it too.
 */
#include "engine/gfx/ImageCodec.h"

#include "engine/core/Log.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

namespace pagelift {

namespace {

constexpr const char* Tag = "ImageCodec";

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, HandleCloser>;

} // namespace

std::optional<Bitmap> ImageCodec::DecodeJpeg(std::span<const std::uint8_t> bytes)
{
    TurboHandle handle(tjInitDecompress());
    if (!handle) {
        Log::Error(Tag, "JPEG decoder unavailable");
        return std::nullopt;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling, &colourspace) != 0) {
        Log::Error(Tag, std::string("JPEG header unreadable: ") + tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        Log::Error(Tag, "JPEG size out of range: " + std::to_string(width) + "x" + std::to_string(height));
        return std::nullopt;
    }
    // The decoder writes straight into this buffer. The 0 passed after the width is the row pitch
    // and means width * 4 bytes without padding, so the bitmap's rows must be packed the same way.
    Bitmap image(width, height);
    // A damaged or truncated stream is refused rather than shown half grey.
    if (tjDecompress2(handle.get(), data, bytes.size(), image.Data(), width, 0, height, TJPF_RGBA, 0) != 0) {
        Log::Error(Tag, std::string("JPEG data unreadable: ") + tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    return image;
}

std::vector<std::uint8_t> ImageCodec::EncodeJpeg(const Bitmap& image, int quality)
{
    if (image.Empty())
        return {};
    TurboHandle handle(tjInitCompress());
    if (!handle) {
        Log::Error(Tag, "JPEG encoder unavailable");
        return {};
    }
    // Starting from null makes TurboJPEG allocate the output itself; that memory has to go back
    // through tjFree, also when encoding fails.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Clamped to the range the library accepts: 0 becomes 1 and 150 becomes 100.
    const int q = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    if (tjCompress2(handle.get(), image.Data(), image.Width(), 0, image.Height(), TJPF_RGBA, &out, &size,
            TJSAMP_444, q, 0) != 0) {
        Log::Error(Tag, std::string("JPEG encoding failed: ") + tjGetErrorStr2(handle.get()));
        tjFree(out);
        return {};
    }
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

} // namespace pagelift
