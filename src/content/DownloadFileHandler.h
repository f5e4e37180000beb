#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "src/content/FileDownload.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace pagelift {

class Modal;

// Fetches queued theme content files one after another, behind a loading
// dialog that shows the current file's progress, once the user has agreed to
// the total size. Each file goes to a part file beside its target and is
// synced and renamed into place only when it arrived whole with a success
// status; then its callback runs. An interrupted file keeps its part, and the
// next download of the same URL asks only for the rest. A scene object: the
// first live one is Instance().
class DownloadFileHandler : public Component {
public:
    static constexpr const char* TAG = "DownloadFileHandler";

    static DownloadFileHandler* Instance() { return s_Instance; }

    // Queues one file; nothing is fetched yet.
    void DownloadAsset(std::string url, std::uint64_t filesize, std::filesystem::path target, std::function<void()> callback);
    int AdditionalResourceCount() const { return static_cast<int>(filesToDownload.size()); }
    const std::deque<FileDownload>& FilesToDownload() const { return filesToDownload; }

    // Opens the permission dialog with the total size of the queue.
    void AskForPermission(std::function<void()> confirm, std::function<void()> cancel);
    void AskDownload(std::uint64_t filesize, std::function<void()> confirm, std::function<void()> cancel);
    Routine C_DownloadAsset();
    void ClearQueue() { filesToDownload.clear(); }

    bool IsDownloading() const { return isDownloading; }
    bool IsAskingForDownloading() const { return static_cast<bool>(modal); }

    // Bytes to megabytes in single precision, as the dialogs show them.
    static double ConvertBytesToMegabytes(std::uint64_t bytes);
    // "1,234.50": group separators and exactly two decimals.
    static std::string FormatN2(double value);
    // Whether `url` is on the REST server's origin, the only one the bearer token goes to.
    static bool IsRestOrigin(const std::string& url);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The notice and log line of a file that did not arrive; nothing of it is stored.
    static void DownloadFailed(const FileDownload& file, const std::string& why);
    static std::string ProgressBody(std::int64_t received, std::int64_t total);

    static inline DownloadFileHandler* s_Instance = nullptr;
    std::deque<FileDownload> filesToDownload;
    Ref<Modal> modal;
    bool isDownloading = false;
};

} // namespace pagelift
