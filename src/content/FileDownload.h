#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace pagelift {

// One queued content file.
struct FileDownload {
    std::string url;
    // The size the server announced, for the permission dialog only.
    std::uint64_t filesize = 0;
    // Where the file is stored once it has arrived whole.
    std::filesystem::path target;
    // Runs once the file is in place; may be empty.
    std::function<void()> callback;
};

} // namespace pagelift
