#include "shell/AppResources.h"

#include "shell/DebugUtils.h"

#include <cstdlib>
#include <optional>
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
    std::error_code error;
    return std::filesystem::is_directory(folder / "i18n", error);
}

std::filesystem::path Search()
{
    std::error_code error;
    std::filesystem::path at = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (int depth = 0; !error && depth < 6 && !at.empty(); ++depth) {
        for (const auto& candidate : { at / "resources", at / "share" / "pagelift" / "resources" }) {
            if (HoldsResources(candidate))
                return candidate;
        }
        if (at == at.parent_path())
            break;
        at = at.parent_path();
    }
    DebugUtils::PrintLog("AppResources", "Folder", "no resources folder found beside the executable",
        DebugUtils::LogType::Error);
    return "resources";
}

} // namespace

std::filesystem::path AppResources::Folder()
{
    if (!Chosen()) {
        const char* fromEnvironment = std::getenv("PAGELIFT_RESOURCE_DIR");
        Chosen() = fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment) : Search();
    }
    return *Chosen();
}

void AppResources::SetFolder(std::filesystem::path folder)
{
    Chosen() = std::move(folder);
}

} // namespace pagelift
