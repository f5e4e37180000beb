#include "engine/net/WebDownloadFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pagelift {

namespace {

// Unique among the downloads of this process; the process id keeps two
// processes apart.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter { 0 };
    std::filesystem::path temporary = target;
    // Built with += : g++ 12 at -O3 falsely reports -Wrestrict on "literal" + std::string&&.
    std::string suffix = ".";
    suffix += std::to_string(::getpid());
    suffix += '-';
    suffix += std::to_string(++counter);
    suffix += ".part";
    temporary += suffix;
    return temporary;
}

} // namespace

WebDownloadFile::WebDownloadFile(std::filesystem::path target, std::optional<std::string> resumeKey)
    : target_(std::move(target))
    , temporary_(TemporaryBeside(target_))
    , resumable_(resumeKey.has_value())
{
    if (resumeKey) {
        temporary_ = target_;
        temporary_ += "." + *resumeKey + ".part";
    }
}

WebDownloadFile::~WebDownloadFile()
{
    Discard();
}

bool WebDownloadFile::Open()
{
    std::error_code error;
    if (target_.has_parent_path())
        std::filesystem::create_directories(target_.parent_path(), error);
    if (error)
        return Fail("Cannot create folder " + target_.parent_path().string() + ": " + error.message());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (resumable_ ? 0 : O_EXCL), 0644);
    // A kept part goes on from its last byte rather than after it, so that
    // a part which already holds the whole file (its download ended between
    // the last byte and the rename) is continued by a one-byte answer, where
    // a range after the end would be refused and the part thrown away.
    if (fd_ >= 0 && resumable_) {
        off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end > 0 && ::lseek(fd_, end - 1, SEEK_SET) == end - 1)
            resumeOffset_ = static_cast<std::uint64_t>(end - 1);
    }
    if (fd_ < 0) {
        std::string what = "Cannot create " + temporary_.string() + ": " + std::strerror(errno);
        temporary_.clear(); // not ours to remove
        return Fail(what);
    }
    return true;
}

bool WebDownloadFile::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail("Cannot write " + temporary_.string() + ": " + std::strerror(errno));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WebDownloadFile::Commit()
{
    // Synced before the rename, so a crash never leaves a short file under
    // the final name.
    if (::fsync(fd_) != 0)
        return Fail("Cannot sync " + temporary_.string() + ": " + std::strerror(errno));
    ::close(fd_);
    fd_ = -1;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Fail("Cannot rename " + temporary_.string() + " to " + target_.string() + ": " + std::strerror(errno));
    temporary_.clear();
    return true;
}

bool WebDownloadFile::Restart()
{
    resumeOffset_ = 0;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        return Fail("Cannot empty " + temporary_.string() + ": " + std::strerror(errno));
    return true;
}

// A resumable part that holds something stays for the next attempt; any
// other temporary file goes.
void WebDownloadFile::Discard()
{
    bool keep = false;
    if (fd_ >= 0) {
        keep = resumable_ && ::lseek(fd_, 0, SEEK_END) > 0;
        ::close(fd_);
    }
    fd_ = -1;
    if (!temporary_.empty() && !keep)
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void WebDownloadFile::Remove()
{
    resumable_ = false;
    Discard();
}

bool WebDownloadFile::Fail(const std::string& what)
{
    error_ = what;
    Discard();
    return false;
}

} // namespace pagelift
