#include "tests/engine/io/SyncCounter.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace pagelift::test {

namespace {

using FileId = std::pair<dev_t, ino_t>;
using SyncCall = int (*)(int);

std::atomic<std::int64_t> fileSyncs { 0 };
std::mutex foldersMutex;
std::vector<FileId> syncedFolders;

void Note(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        ++fileSyncs;
        return;
    }
    std::lock_guard lock(foldersMutex);
    syncedFolders.emplace_back(info.st_dev, info.st_ino);
}

SyncCall Next(const char* name)
{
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
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    std::lock_guard lock(foldersMutex);
    return std::find(syncedFolders.begin(), syncedFolders.end(), FileId { info.st_dev, info.st_ino }) != syncedFolders.end();
}

} // namespace pagelift::test

extern "C" int fsync(int fd)
{
    static const auto next = pagelift::test::Next("fsync");
    pagelift::test::Note(fd);
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto next = pagelift::test::Next("fdatasync");
    pagelift::test::Note(fd);
    return next(fd);
}
