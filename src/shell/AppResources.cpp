/*
 * Settles the resources folder on the first call to Folder() and keeps it in a function-local
 * static, which SetFolder can replace at any time. The search climbs from the executable's own
 * folder and accepts a candidate only if it contains an "i18n" folder.
 */
#include "src/shell/AppResources.h"

#include "src/shell/DebugUtils.h"

#include <cstdlib>
#include <system_error>

namespace pagelift {

namespace {

std::optional<std::filesystem::path>& Chosen()
{
    static std::optional<std::filesystem::path> folder;
    return folder;
}

bool HoldsResources(const std::filesystem::path& folder)
{
    // With an error code, a missing or unreadable folder gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_directory(folder / "i18n", error);
}

std::filesystem::path Search()
{
    std::error_code error;
    // This link names the running binary, so the search does not depend on the working directory.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (auto found = AppResources::FindFrom(executable.parent_path()))
            return *found;
    }
    DebugUtils::PrintLog("AppResources", "Folder", "no resources folder found beside the executable",
        DebugUtils::LogType::Error);
    // A relative path, so it is resolved against the working directory.
    return "resources";
}

} // namespace

std::filesystem::path AppResources::Folder()
{
    if (!Chosen()) {
        const char* fromEnvironment = std::getenv("PAGELIFT_RESOURCE_DIR");
        // An empty variable counts as unset. A path from the environment is taken as it is,
        // without the "i18n" test.
        Chosen() = fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment) : Search();
    }
    return *Chosen();
}

std::optional<std::filesystem::path> AppResources::FindFrom(std::filesystem::path folder)
{
    // Deep enough for a test binary in build/tests/app/<subsystem>/.
    constexpr int Levels = 6;
    // Six folders are tried, the start included: from /w/build/tests/app/ui these are ui, app,
    // tests, build, w and the root.
    for (int depth = 0; depth < Levels && !folder.empty(); ++depth) {
        for (const auto& candidate : { folder / "resources", folder / "share" / "pagelift" / "resources" }) {
            if (HoldsResources(candidate))
                return candidate;
        }
        // The root is its own parent, so climbing further would only test it again.
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

void AppResources::SetFolder(std::filesystem::path folder)
{
    Chosen() = std::move(folder);
}

} // namespace pagelift
