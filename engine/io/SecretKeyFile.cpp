/*
 * Supplies the secret key from a file, making a new random key when there is none. Key calls Read
 * until one succeeds and then answers from cached_. Read turns to Create when the file is missing,
 * or when its content does not fit and it could be moved aside. Create works in a fixed order:
 * write and sync a temporary file, rename it, sync the folder.
 */
#include "engine/io/SecretKeySource.h"

#include "engine/core/Log.h"
#include "engine/io/SettingsFiles.h"

#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pagelift {

namespace {

constexpr const char* kTag = "SecretKeyFile";

// read may return fewer bytes than asked, hence the loop; end of file (0) before `size` bytes
// counts as failure.
bool ReadExactly(int fd, unsigned char* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteExactly(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SyncFolder(const std::filesystem::path& folder)
{
    // parent_path() of a bare file name is empty, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

} // namespace

SecretKeyFile::SecretKeyFile(std::filesystem::path path)
    : path_(std::move(path))
{
}

std::optional<SecretKey> SecretKeyFile::Key()
{
    // A failure is not cached, so the next call tries again.
    if (!cached_)
        cached_ = Read();
    return cached_;
}

std::optional<SecretKey> SecretKeyFile::Read()
{
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file leads straight to a new key. On other errors, such as denied
        // permission, the file may hold a good key, so it is left alone.
        if (errno == ENOENT)
            return Create();
        Log::Error(kTag, "Cannot open key file " + path_.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    SecretKey key {};
    bool fits = ::fstat(fd, &info) == 0 && info.st_size == static_cast<off_t>(key.size())
        && ReadExactly(fd, key.data(), key.size());
    ::close(fd);
    if (fits)
        return key;
    Log::Error(kTag, "Key file " + path_.string() + " is not a key; moved aside and replaced");
    if (!MoveAside(path_))
        return std::nullopt;
    return Create();
}

std::optional<SecretKey> SecretKeyFile::Create()
{
    SecretKey key {};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        Log::Error(kTag, "No random bytes for a new key");
        return std::nullopt;
    }
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    // Written under a temporary name and renamed, so a crash never leaves a
    // short key file that would later be taken for a broken one.
    std::filesystem::path temporary = path_;
    temporary += ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open counts only for a new file, so fchmod also covers a leftover one.
    // fsync comes before the rename so that the final name does not point at unwritten data.
    bool written = fd >= 0 && ::fchmod(fd, 0600) == 0 && WriteExactly(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        Log::Error(kTag, "Cannot write key file " + path_.string() + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    // The new name lives in the folder: until the folder is synced, a power
    // cut could leave no key file, and every secret sealed with it unreadable.
    if (!SyncFolder(path_.parent_path()))
        Log::Warning(kTag, "Cannot sync the folder of " + path_.string() + ": " + std::strerror(errno));
    // A failed folder sync only warns: the key is already in place under its final name, so it is
    // still returned.
    Log::Info(kTag, "Created key file " + path_.string());
    return key;
}

} // namespace pagelift
