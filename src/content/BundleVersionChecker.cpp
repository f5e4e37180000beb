/*
 * Picks one version of a theme from the account content, filters its packages down to a list, and
 * queues the files that the theme folder lacks or holds in another version. Construction does the
 * choosing and filtering, so CheckVersion and DownloadThemeDatabase only read the finished list.
 * Queued files go to DownloadFileHandler, which fetches them later; a callback then records each
 * file's version in the version file. That file, the folder listing and the package list together
 * decide what the next check fetches.
 */
#include "src/content/BundleVersionChecker.h"

#include "engine/core/Application.h"
#include "src/content/ContentVersion.h"
#include "src/content/DownloadFileHandler.h"
#include "src/content/VersionFile.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace pagelift {

namespace {

constexpr const char* versionFileName = "version.txt";
// A user with this status passes Qualifies for every version that has packages; other users need
// an exact match.
constexpr int statusSeesEveryChannel = 3;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string WithoutExtension(const std::string& fileName)
{
    // Cuts at the last point only, so "script.txt" gives "script" but "script.v2.txt" gives
    // "script.v2", which matches no entry of skipFiles.
    auto point = fileName.rfind('.');
    return point == std::string::npos ? fileName : fileName.substr(0, point);
}

bool Qualifies(const Version& version, const User* user)
{
    // This check must come first: the status is read from the front package, and front() on an
    // empty vector is undefined.
    if (version.packages.empty())
        return false;
    // Without a user the status counts as 0, so only versions whose first package has status 0
    // qualify. The statuses of later packages are not looked at.
    int status = user ? user->status : 0;
    return status == statusSeesEveryChannel || version.packages.front().status == status;
}

// The names of the regular files in `folder`, from one listing.
std::unordered_set<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::unordered_set<std::string> names;
    std::error_code error;
    // A folder that cannot be opened, for example because it does not exist yet, sets the error
    // and gives an empty set, so every package then counts as absent.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error))
            names.insert(entry.path().filename().string());
    }
    return names;
}

// The theme's record in the account content: the first with the same id.
const Theme* AccountTheme(const std::map<std::string, std::shared_ptr<Theme>>& themes, int themeId)
{
    // The result points into a Theme owned by the map's shared pointer, so use it only while the
    // account content stays loaded.
    for (const auto& [name, theme] : themes) {
        if (theme && theme->themeId == themeId)
            return theme.get();
    }
    return nullptr;
}

} // namespace

BundleVersionChecker::BundleVersionChecker()
    : BundleVersionChecker(GlobalData::Instance().CurrentTheme())
{
}

BundleVersionChecker::BundleVersionChecker(std::shared_ptr<Theme> theme)
    : _theme(std::move(theme))
{
    ChooseVersion();
}

std::filesystem::path BundleVersionChecker::ThemeFolder(int themeId)
{
    return std::filesystem::path(ConfigScript::AssetPath()) / std::to_string(themeId);
}

std::filesystem::path BundleVersionChecker::VersionFilePath(int themeId)
{
    return ThemeFolder(themeId) / versionFileName;
}

std::vector<const Version*> BundleVersionChecker::VersionsHighestFirst(const std::vector<Version>& versions)
{
    // An insertion sort: stable, and well defined even where text order and
    // value order disagree across a mixed list.
    std::vector<const Version*> ordered;
    for (const Version& version : versions) {
        // Finds the first placed version that the new one outranks and inserts before it; with
        // none, find_if returns end() and the version goes last. For 9, 10, 9 the list grows as
        // [9], [10, 9], [10, 9, 9], with the later 9 behind the earlier one.
        auto at = std::find_if(ordered.begin(), ordered.end(),
            [&](const Version* placed) { return ContentVersion::RanksAbove(version.version, placed->version); });
        ordered.insert(at, &version);
    }
    return ordered;
}

// Each early return leaves bundleVersion without a value, which makes CheckVersion return false
// and DownloadThemeDatabase do nothing.
void BundleVersionChecker::ChooseVersion()
{
    GlobalData& global = GlobalData::Instance();
    if (global.UserContent().empty()) {
        ShowNotice(LocalizationManager::Localize("Cannot download theme list."), false);
        return;
    }
    if (global.UserContentDic().empty()) {
        ShowNotice("User content not found.", false);
        return;
    }
    // The versions come from the account's own record of the theme, not from _theme, which
    // supplies only the id. A null _theme or an id the account lacks ends in the "no version"
    // notice below.
    const Theme* theme = _theme ? AccountTheme(global.UserContentDic(), _theme->themeId) : nullptr;
    const Version* chosen = nullptr;
    if (theme) {
        // The list runs from highest to lowest, so the first version that qualifies is the highest
        // one this user may have.
        for (const Version* version : VersionsHighestFirst(theme->versions)) {
            if (Qualifies(*version, global.UserInfo().get())) {
                chosen = version;
                break;
            }
        }
    }
    if (!chosen) {
        ShowNotice("Theme contains no version.", false);
        return;
    }
    versionBundle = chosen->version;
    SelectPackages(*chosen);
}

void BundleVersionChecker::SelectPackages(const Version& version)
{
    // From here on bundleVersion has a value even if every package is filtered out, so readers
    // must also test for an empty list.
    bundleVersion.emplace();
    for (const Package& package : version.packages) {
        const std::string& name = package.fileName;
        std::string lower = Lower(name);
        if (name.empty() || lower.ends_with(".zip"))
            continue;
        // The comparison is exact, including case, and covers the whole name without its
        // extension.
        if (std::find(skipFiles.begin(), skipFiles.end(), WithoutExtension(name)) != skipFiles.end())
            continue;
        // Of the names that contain "bundle" in any case, only those beginning with "android"
        // stay. Names without "bundle" pass this test.
        if (lower.find("bundle") != std::string::npos && !lower.starts_with("android"))
            continue;
        // Must run before the name is stored, because QueuePackage later appends it to the theme
        // folder's path unchanged.
        if (auto problem = FileNameProblem(name)) {
            DebugUtils::PrintLog(TAG, "BundleVersionChecker", "refused the package file name \"" + name + "\": " + *problem,
                DebugUtils::LogType::Error);
            continue;
        }
        // The version text becomes part of one line in the version file, so a line break inside it
        // would spill into another line.
        if (package.version.find_first_of("\r\n") != std::string::npos) {
            DebugUtils::PrintLog(TAG, "BundleVersionChecker", "refused the version text of " + name + ": it holds a line break",
                DebugUtils::LogType::Error);
            continue;
        }
        bundleVersion->Set(name, package);
    }
    auto holdsBundle = [](const auto& entry) { return entry.first.find("bundle") != std::string::npos; };
    // A selection without any bundle gets a notice whose button quits the app, unlike the notices
    // of ChooseVersion, which merely close.
    if (std::none_of(bundleVersion->begin(), bundleVersion->end(), holdsBundle))
        ShowNotice(LocalizationManager::Localize("Bundle not found"), true);
}

std::optional<std::string> BundleVersionChecker::FileNameProblem(std::string_view fileName)
{
    if (fileName.empty())
        return "empty name";
    // Two points in a row are refused anywhere in the name, so "a..b" fails as well as "..".
    if (fileName == "." || fileName == ".." || fileName.find("..") != std::string_view::npos)
        return "holds \"..\"";
    // A package of this name would overwrite the record that CheckVersion compares against.
    if (fileName == versionFileName)
        return "names the version file";
    for (unsigned char c : fileName) {
        if (c == '/' || c == '\\')
            return "holds a path separator";
        if (c == ':')
            return "holds a colon";
        if (c == '\r' || c == '\n')
            return "holds a line break";
        if (c < 0x20 || c == 0x7f)
            return "holds a control character";
    }
    return std::nullopt;
}

bool BundleVersionChecker::CheckVersion(bool autoDownload)
{
    // Passing this test also means that _theme is set, since packages are selected only after a
    // theme was found by its id. The dereferences of _theme below and in QueuePackage depend on
    // that.
    if (!bundleVersion || bundleVersion->Empty())
        return false;
    DownloadFileHandler* handler = DownloadFileHandler::Instance();
    if (!handler) {
        DebugUtils::PrintLog(TAG, "CheckVersion", "no download handler in this scene", DebugUtils::LogType::Error);
        return false;
    }
    std::filesystem::path versionPath = VersionFilePath(_theme->themeId);
    std::error_code error;
    if (std::filesystem::exists(versionPath, error)) {
        DebugUtils::PrintLog(TAG, "CheckVersion", versionPath.string());
        OrderedMap<std::string> stored = ReadAssetVersion(versionPath.string());
        const std::unordered_set<std::string> present = FilesIn(ThemeFolder(_theme->themeId));
        for (const auto& [name, package] : *bundleVersion) {
            const std::string* listed = stored.Find(name);
            // A package is skipped only if its line exists, the versions are equal and the file is
            // present. A file deleted from the folder is therefore fetched again although its line
            // still matches.
            if (listed && ContentVersion::Equal(*listed, package.version) && present.contains(name))
                continue;
            QueuePackage(package, true);
        }
    } else {
        // The version file is written before anything is queued, so the lines are already there,
        // in package order, when the download callbacks update them.
        WriteVersion();
        for (const auto& entry : *bundleVersion)
            QueuePackage(entry.second, true);
    }
    // Without autoDownload the files stay queued in the handler, and nothing is fetched until a
    // download is started there.
    if (handler->AdditionalResourceCount() > 0 && autoDownload)
        handler->AskForPermission({}, [] { Application::Quit(); });
    return true;
}

// The package's file is stored by the handler (synced, then renamed into
// place); only then is its version line set, so the version file never
// vouches for a file that is not whole.
void BundleVersionChecker::QueuePackage(const Package& package, bool updateLine)
{
    std::function<void()> stored;
    if (updateLine) {
        int themeId = _theme->themeId;
        // Captures copies of the id, name and version instead of this checker, which may be gone
        // by the time the download finishes.
        stored = [themeId, name = package.fileName, version = package.version] {
            VersionFile::UpdateLine(VersionFilePath(themeId), name, version);
        };
    }
    DownloadFileHandler::Instance()->DownloadAsset(package.path, package.fileSize, ThemeFolder(_theme->themeId) / package.fileName,
        std::move(stored));
}

OrderedMap<std::string> BundleVersionChecker::ReadAssetVersion(const std::string& versionText) const
{
    return VersionFile::Read(versionText);
}

// A fresh version file lists every selected package in order but without a
// version yet: each line gets its version once that file has been stored, so
// an interrupted first download leaves lines that match nothing and the next
// check fetches those files again.
void BundleVersionChecker::WriteVersion()
{
    std::vector<VersionFile::Line> lines;
    for (const auto& entry : *bundleVersion)
        lines.emplace_back(entry.first, "");
    VersionFile::Write(VersionFilePath(_theme->themeId), lines);
    // The guard is needed because end() - 1 is invalid on an empty list. The text shown in the
    // menu then becomes the last package's version, replacing the one ChooseVersion set.
    if (!bundleVersion->Empty())
        versionBundle = (bundleVersion->end() - 1)->second.version;
}

// A checker made while no theme is current has no folder: it stores nothing
// and holds nothing.
void BundleVersionChecker::UpdateVersionText(const std::string& fileNeedToUpdate, const std::string& version)
{
    if (_theme)
        VersionFile::UpdateLine(VersionFilePath(_theme->themeId), fileNeedToUpdate, version);
}

bool BundleVersionChecker::IsAssetExist(const std::string& fileName) const
{
    std::error_code error;
    return _theme && std::filesystem::is_regular_file(ThemeFolder(_theme->themeId) / fileName, error);
}

void BundleVersionChecker::DownloadThemeDatabase()
{
    if (!bundleVersion)
        return;
    // The pointers refer to entries of bundleVersion, which must not change before the loop below
    // has queued them.
    std::vector<const Package*> databases;
    for (const auto& [name, package] : *bundleVersion) {
        if (Lower(name).starts_with("database"))
            databases.push_back(&package);
    }
    // Exactly two packages must begin with "database", in any case; with one or three, nothing is
    // queued.
    if (databases.size() != 2 || !DownloadFileHandler::Instance()) {
        DebugUtils::PrintLog(TAG, "DownloadThemeDatabase", "DownloadFileHandler: missing database.", DebugUtils::LogType::Warning);
        return;
    }
    for (const Package* package : databases)
        QueuePackage(*package, false);
}

void BundleVersionChecker::ShowNotice(const std::string& body, bool quitOnClose)
{
    // Stays empty for a notice that only closes; with quitOnClose it quits the app and the button
    // reads "Exit".
    std::function<void()> callback;
    std::string button = "Close";
    if (quitOnClose) {
        callback = [] { Application::Quit(); };
        button = "Exit";
    }
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of(button, ButtonColor::Close, std::move(callback)) });
}

} // namespace pagelift
