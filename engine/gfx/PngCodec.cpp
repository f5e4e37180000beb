/*
 * Converts between PNG bytes and RGBA bitmaps with libpng's simplified API, where one png_image
 * carries the size, format and error text from call to call. Decoding reads the header, checks the
 * size and then fills the bitmap. Encoding runs the writer twice, first to learn the size and then
 * to produce the bytes.
 */
#include "engine/gfx/ImageCodec.h"

#include "engine/core/Log.h"

#include <png.h>

#include <cstring>
#include <string>

namespace pagelift {

namespace {

constexpr const char* Tag = "ImageCodec";

} // namespace

std::optional<Bitmap> ImageCodec::DecodePng(std::span<const std::uint8_t> bytes)
{
    png_image png;
    // libpng expects the struct zeroed and its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        Log::Error(Tag, std::string("PNG header unreadable: ") + png.message);
        return std::nullopt;
    }
    if (png.width == 0 || png.height == 0 || png.width > MaxSide || png.height > MaxSide) {
        Log::Error(Tag, "PNG size out of range: " + std::to_string(png.width) + "x" + std::to_string(png.height));
        // Reading stops before png_image_finish_read, so the state allocated by the begin call is
        // released here.
        png_image_free(&png);
        return std::nullopt;
    }
    // Makes libpng convert other layouts, such as grey or palette, to four 8-bit channels.
    png.format = PNG_FORMAT_RGBA;
    Bitmap image(int(png.width), int(png.height));
    if (!png_image_finish_read(&png, nullptr, image.Data(), 0, nullptr)) {
        Log::Error(Tag, std::string("PNG data unreadable: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(const Bitmap& image)
{
    if (image.Empty())
        return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.Width());
    png.height = png_uint_32(image.Height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only stores the needed byte count in `size`.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Data(), 0, nullptr)) {
        Log::Error(Tag, std::string("PNG encoding failed: ") + png.message);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.Data(), 0, nullptr)) {
        Log::Error(Tag, std::string("PNG encoding failed: ") + png.message);
        return {};
    }
    // The second call sets `size` to the bytes actually written.
    out.resize(size);
    return out;
}

} // namespace pagelift
