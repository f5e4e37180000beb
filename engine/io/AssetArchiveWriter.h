#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// Builds an asset archive that AssetArchive reads: entries in the order they
// were added, names lower-cased, every entry with the same fixed time stamp
// so that the same input gives the same bytes.
class AssetArchiveWriter {
public:
    // False (and a log line) when the name breaks the entry rules or is taken.
    bool Add(std::string_view path, std::vector<std::uint8_t> bytes);
    // Adds every file under `folder`, sorted by path, as `prefix`/relative path.
    bool AddFolder(const std::filesystem::path& folder, std::string_view prefix);

    // Writes to a temporary name beside `out` and renames it into place.
    bool Write(const std::filesystem::path& out) const;

    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        std::string path;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};

} // namespace pagelift
