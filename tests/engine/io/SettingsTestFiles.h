/*
 * Small helpers that read and write whole files as raw bytes and read a file's permission bits.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace pagelift::test {

// A file that cannot be opened reads as an empty string, so optional files can be appended without
// checking first.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline unsigned PermissionBits(const std::filesystem::path& path)
{
    // Zeroed first, so a path that cannot be examined gives 0.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Keeps the nine permission bits and drops the file type.
    return info.st_mode & 0777;
}

} // namespace pagelift::test
