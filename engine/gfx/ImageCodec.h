#pragma once

#include "engine/gfx/Bitmap.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace pagelift {

// PNG and JPEG files to pixels and back. A file that cannot be decoded gives
// one log line and no image; nothing here throws or trusts the file's sizes.
class ImageCodec {
public:
    // Images beyond this many pixels on a side are refused before any
    // memory is allocated for them.
    static constexpr int MaxSide = 8192;

    // Picks the decoder by the file's signature.
    static std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes);
    static std::optional<Bitmap> DecodePng(std::span<const std::uint8_t> bytes);
    static std::optional<Bitmap> DecodeJpeg(std::span<const std::uint8_t> bytes);

    static std::vector<std::uint8_t> EncodePng(const Bitmap& image);
    // Baseline JFIF with full-resolution colour (4:4:4) at `quality` 1..100.
    static std::vector<std::uint8_t> EncodeJpeg(const Bitmap& image, int quality);

    static std::optional<Bitmap> LoadFile(const std::filesystem::path& path);
    static bool SavePng(const Bitmap& image, const std::filesystem::path& path);
};

} // namespace pagelift
