// Opens arbitrary bytes as a theme asset archive and reads every entry it
// lists: damaged or hostile archives must give errors, never a crash.
#include "engine/core/Log.h"
#include "engine/io/AssetArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        pagelift::Log::SetSink([](pagelift::LogLevel, std::string_view) { });
        return true;
    }();
    (void)quiet;
    // Small bounds keep each run fast; the checks are the same as the app's.
    pagelift::AssetArchiveLimits limits;
    limits.maxEntrySize = 1u << 20;
    limits.maxTotalSize = 4u << 20;
    limits.maxEntries = 256;
    limits.ratioFloor = 64u << 10;
    auto archive = pagelift::AssetArchive::OpenMemory({data, data + size}, limits);
    if (!archive)
        return 0;
    for (const std::string& path : archive->AssetPaths()) {
        archive->Read(path);
        archive->Read(pagelift::AssetArchive::BareName(path));
    }
    return 0;
}
