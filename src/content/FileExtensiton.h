#pragma once

#include "engine/gfx/Texture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace pagelift {

// File helpers for content files.
class FileExtensiton {
public:
    // The MD5 digest of the file's bytes as 32 lower-case hex digits; none
    // when the file cannot be read.
    static std::optional<std::string> md5(const std::filesystem::path& file);
    // Writes every byte to `fileName` when `override` is set or the file does
    // not exist yet, through a synced temporary file beside it that is renamed
    // into place, so the file is never half written. False (logged) on failure
    // and when an existing file was kept.
    static bool SaveFile(std::span<const std::uint8_t> data, const std::filesystem::path& fileName, bool override);
    // Removes the ".part" files beside `target` that belong to it: parts of
    // other versions, and the temporaries of writes that a killed process
    // never finished. Call it once `target` is stored whole.
    static void RemoveStaleParts(const std::filesystem::path& target);
    // A texture decoded from a PNG or JPEG file; none (logged) when the file
    // is missing or not a picture.
    static TexturePtr LoadTextureNative(const std::filesystem::path& file);
};

} // namespace pagelift
