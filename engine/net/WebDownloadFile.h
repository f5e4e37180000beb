#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pagelift {

// The file a download is written to: a temporary name beside the target
// (its folder is created if missing), renamed into place only by Commit.
// Anything not committed is removed, so a failed or aborted download leaves
// no half file and an existing file at the target untouched. A resumable
// file is "<target>.<key>.part" instead: what was written stays there when
// the download fails, and opening it again goes on from its last byte.
class WebDownloadFile {
public:
    explicit WebDownloadFile(std::filesystem::path target, std::optional<std::string> resumeKey = std::nullopt);
    ~WebDownloadFile();
    WebDownloadFile(const WebDownloadFile&) = delete;
    WebDownloadFile& operator=(const WebDownloadFile&) = delete;

    // Creates the folder and the temporary file; false with Error() set on failure.
    bool Open();
    bool Write(const char* data, std::size_t size);
    // Where a resumable file goes on: its last byte, asked for again (0 when
    // it was empty).
    std::uint64_t ResumeOffset() const { return resumeOffset_; }
    bool IsResumable() const { return resumable_; }
    // Empties the file, for a server that sends the whole file again.
    bool Restart();
    // Removes a kept part as well (a part the server will not continue).
    void Remove();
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
    bool resumable_ = false;
    std::uint64_t resumeOffset_ = 0;
};

} // namespace pagelift
