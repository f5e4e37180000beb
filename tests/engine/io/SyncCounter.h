#pragma once

#include <cstdint>
#include <filesystem>

namespace pagelift::test {

// Watches the fsync and fdatasync calls that this test process makes: the
// test binary defines both calls itself, notes them, and passes them on to
// the C library. SQLite and the key file reach the disk through them, so a
// test can see whether a write, or a folder after a rename, was really synced.
struct SyncCounter {
    static void Reset();
    // Syncs of files (not folders) since the last Reset.
    static std::int64_t FileSyncs();
    // Whether this folder was synced since the last Reset.
    static bool FolderSynced(const std::filesystem::path& folder);
};

} // namespace pagelift::test
