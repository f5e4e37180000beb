#pragma once

#include <cstdint>
#include <filesystem>

namespace pagelift::test {

// The bytes an interrupted download keeps in the ".part" files of `folder`.
inline std::uint64_t PartFileBytes(const std::filesystem::path& folder)
{
    std::uint64_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".part")
            bytes += entry.file_size(error);
    }
    return bytes;
}

} // namespace pagelift::test
