#pragma once

#include <filesystem>
#include <optional>

namespace pagelift {

// Where the app's resource files (translations, pictures) are at run time.
// Taken from SetFolder, else the environment variable PAGELIFT_RESOURCE_DIR,
// else the first "resources" folder found beside the executable or in one of
// its parent folders (the build tree), or in "share/pagelift/resources" above
// it (an installed layout).
class AppResources {
public:
    static std::filesystem::path Folder();
    static std::filesystem::path Path(const std::filesystem::path& relative) { return Folder() / relative; }
    static void SetFolder(std::filesystem::path folder);
    // The search from a folder upwards; none when no resources folder is found.
    static std::optional<std::filesystem::path> FindFrom(std::filesystem::path folder);
};

} // namespace pagelift
