/*
 * Makes sure a file exists with private permissions, and renames a bad one out of the way under a
 * UTC-stamped name; both report failure with a log line and false.
 */
#include "engine/io/SettingsFiles.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pagelift {

namespace {

constexpr const char* kTag = "SettingsFiles";

std::string UtcStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

bool MoveAside(const std::filesystem::path& path)
{
    std::filesystem::path base = path;
    base += ".broken-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code error;
    // Two moves in one second share a stamp, and rename would replace the earlier copy, so "-2",
    // "-3" and so on are tried until a name is free.
    for (int n = 2; std::filesystem::exists(target, error); ++n)
        target = base.string() + "-" + std::to_string(n);
    std::filesystem::rename(path, target, error);
    if (error) {
        Log::Error(kTag, "Cannot move " + path.string() + " aside: " + error.message());
        return false;
    }
    Log::Warning(kTag, "Moved " + path.string() + " aside to " + target.string());
    return true;
}

bool MakePrivateFile(const std::filesystem::path& path)
{
    // The mode given to open counts only when it creates the file; fchmod also tightens one that
    // already existed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
    // Saved before close, which may overwrite errno.
    int savedErrno = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        Log::Error(kTag, "Cannot create " + path.string() + ": " + std::strerror(savedErrno));
    return ok;
}

} // namespace pagelift
