/*
 * Recognises an encoded image by its leading bytes, hands it to the PNG or JPEG decoder, and
 * writes bitmaps back to disk as PNG. Loading a file reads it whole into memory and then takes the
 * same route as decoding a buffer. Failures come back as an empty optional or false.
 */
#include "engine/gfx/ImageCodec.h"

#include "engine/core/Log.h"

#include <fstream>
#include <iterator>

namespace pagelift {

namespace {

constexpr const char* Tag = "ImageCodec";

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature)
{
    // Checked first so that the loop below never indexes past the end of a short buffer.
    if (bytes.size() < signature.size())
        return false;
    std::size_t i = 0;
    for (std::uint8_t b : signature) {
        if (bytes[i++] != b)
            return false;
    }
    return true;
}

} // namespace

std::optional<Bitmap> ImageCodec::Decode(std::span<const std::uint8_t> bytes)
{
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G'}))
        return DecodePng(bytes);
    if (StartsWith(bytes, {0xFF, 0xD8}))
        return DecodeJpeg(bytes);
    Log::Error(Tag, "not a PNG or JPEG file (" + std::to_string(bytes.size()) + " bytes)");
    return std::nullopt;
}

std::optional<Bitmap> ImageCodec::LoadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(Tag, "cannot open " + path.string());
        return std::nullopt;
    }
    // Stream buffer iterators copy raw bytes without skipping whitespace. An empty file gives an
    // empty vector, which Decode rejects.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return Decode(bytes);
}

bool ImageCodec::SavePng(const Bitmap& image, const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes = EncodePng(image);
    // Covers both an empty image and a failed encoding, before the disk is touched.
    if (bytes.empty())
        return false;
    // Written beside and renamed, so a crash never leaves half a file.
    std::filesystem::path partial = path;
    partial += ".part";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            Log::Error(Tag, "cannot write " + partial.string());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        Log::Error(Tag, "cannot rename into " + path.string() + ": " + error.message());
        return false;
    }
    return true;
}

} // namespace pagelift
