/*
 * Defines the process's fsync and fdatasync, sorts each call into a count of file syncs or a set
 * of synced folders, and then forwards it to the real function. Tests reset both records, do their
 * work and query them afterwards.
 */
#include "tests/engine/io/SyncCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <set>
#include <utility>

namespace pagelift::test {

namespace {

using FileId = std::pair<dev_t, ino_t>;
using SyncCall = int (*)(int);

std::atomic<std::int64_t> fileSyncs { 0 };
std::mutex foldersMutex;
// Folders are known by device and inode, so one synced through a descriptor can later be found by
// its path.
std::set<FileId> syncedFolders;

void Note(int fd)
{
    struct stat info {};
    // A descriptor that cannot be examined is counted as a file.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        ++fileSyncs;
        return;
    }
    // A set, not a vector: g++ 12 at -O3 falsely sees a dangling pointer to
    // `info` in a vector's append here.
    std::lock_guard lock(foldersMutex);
    syncedFolders.emplace(info.st_dev, info.st_ino);
}

SyncCall Next(const char* name)
{
    // RTLD_NEXT skips the definitions below and finds the next ones in load order; calling fsync
    // by name here would recurse.
    return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void SyncCounter::Reset()
{
    fileSyncs = 0;
    std::lock_guard lock(foldersMutex);
    syncedFolders.clear();
}

std::int64_t SyncCounter::FileSyncs()
{
    return fileSyncs;
}

bool SyncCounter::FolderSynced(const std::filesystem::path& folder)
{
    struct stat info {};
    // A folder that does not exist counts as not synced.
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    std::lock_guard lock(foldersMutex);
    return syncedFolders.contains(FileId { info.st_dev, info.st_ino });
}

} // namespace pagelift::test

extern "C" int fsync(int fd)
{
    static const auto next = pagelift::test::Next("fsync");
    // Noted before the call is forwarded, so a sync that fails is recorded too.
    pagelift::test::Note(fd);
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto next = pagelift::test::Next("fdatasync");
    pagelift::test::Note(fd);
    return next(fd);
}
