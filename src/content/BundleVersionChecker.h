#pragma once

#include "src/content/OrderedMap.h"
#include "src/server/ServerRecords.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagelift {

// Decides which packages of a theme's content belong on this device, compares
// them with what its theme folder holds, and queues every missing or changed
// file with DownloadFileHandler. It owns the content folder's layout:
// <AssetPath>/<themeId>/ holds "version.txt" and the packages, flat, under the
// names the server gives. Made for one check, on the main thread.
class BundleVersionChecker {
public:
    static constexpr const char* TAG = "BundleVersionChecker";
    static inline const std::vector<std::string> skipFiles = { "SharedLibrary", "script", "backgroundled" };
    // The version text of the content last chosen or written, which the
    // menu's user-info line shows.
    static inline std::string versionBundle;

    // Checks the device's current theme.
    BundleVersionChecker();
    // Chooses the theme's version and selects its packages; may open a dialog.
    explicit BundleVersionChecker(std::shared_ptr<Theme> theme);

    // Queues a download of every selected package that is missing or whose
    // stored version differs; with `autoDownload` it then asks the user
    // (refusing quits). False only when nothing was selected.
    bool CheckVersion(bool autoDownload);
    // Queues the two AR database files alone, leaving the version file as it is.
    void DownloadThemeDatabase();

    // File name to version text, from the version file at path `versionText`.
    OrderedMap<std::string> ReadAssetVersion(const std::string& versionText) const;
    void WriteVersion();
    void UpdateVersionText(const std::string& fileNeedToUpdate, const std::string& version);
    bool IsAssetExist(const std::string& fileName) const;

    // The selected packages, in the server's order; none before a version was chosen.
    const std::optional<OrderedMap<Package>>& BundleVersion() const { return bundleVersion; }

    static std::filesystem::path ThemeFolder(int themeId);
    static std::filesystem::path VersionFilePath(int themeId);
    // Why a server-given package file name cannot be stored (a path
    // separator, "..", a colon, a line break, an absolute name, the version
    // file's own name), or none.
    static std::optional<std::string> FileNameProblem(std::string_view fileName);
    // The order in which versions are considered: highest first, equal
    // texts in the server's order.
    static std::vector<const Version*> VersionsHighestFirst(const std::vector<Version>& versions);

private:
    void ChooseVersion();
    void SelectPackages(const Version& version);
    void QueuePackage(const Package& package, bool updateLine);
    static void ShowNotice(const std::string& body, bool quitOnClose);

    std::optional<OrderedMap<Package>> bundleVersion;
    std::shared_ptr<Theme> _theme;
};

} // namespace pagelift
