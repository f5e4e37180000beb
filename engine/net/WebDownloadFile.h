#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pagelift {

// The file a download is written to: a temporary name beside the target
// (its folder is created if missing), renamed into place only by Commit.
// Anything not committed is removed, so a failed or aborted download leaves
// no half file and an existing file at the target untouched.
class WebDownloadFile {
public:
    explicit WebDownloadFile(std::filesystem::path target);
    ~WebDownloadFile();
    WebDownloadFile(const WebDownloadFile&) = delete;
    WebDownloadFile& operator=(const WebDownloadFile&) = delete;

    // Creates the folder and the temporary file; false with Error() set on failure.
    bool Open();
    bool Write(const char* data, std::size_t size);
    // Flushes the bytes to disk and renames the file into place.
    bool Commit();
    void Discard();

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::string error_;
};

} // namespace pagelift
