#pragma once

#include "gfx/Image.h"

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
    static std::optional<Image> Decode(std::span<const std::uint8_t> bytes);
    static std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes);
    static std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes);

    static std::vector<std::uint8_t> EncodePng(const Image& image);
    // Baseline JFIF with full-resolution colour (4:4:4) at `quality` 1..100.
    static std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);

    static std::optional<Image> LoadFile(const std::filesystem::path& path);
    static bool SavePng(const Image& image, const std::filesystem::path& path);
};

} // namespace pagelift
