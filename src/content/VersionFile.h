#pragma once

#include "src/content/OrderedMap.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pagelift {

// A theme folder's "version.txt": one line "<fileName>:<version>" per
// stored package, UTF-8, each ending in a line feed, no header. Every write
// goes to a temporary file that is synced and renamed into place, so a crash
// leaves the old file or the new one.
class VersionFile {
public:
    using Line = std::pair<std::string, std::string>;

    // File name to version text. A line is split at every colon: the first
    // field names the file, the second is its version, further ones are
    // ignored; a line without a colon, or a repeated name, counts for nothing.
    static OrderedMap<std::string> Read(const std::filesystem::path& path);
    // Creates or replaces the file with these lines, in order.
    static bool Write(const std::filesystem::path& path, const std::vector<Line>& lines);
    // Replaces the first line whose file name is exactly `fileName` by
    // "<fileName>:<version>"; with no such line the file is written back
    // unchanged and no line is added.
    static bool UpdateLine(const std::filesystem::path& path, const std::string& fileName, const std::string& version);

private:
    static bool WriteWhole(const std::filesystem::path& path, std::string_view text);
};

} // namespace pagelift
