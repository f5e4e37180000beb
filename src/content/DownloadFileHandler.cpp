/*
 * Collects files to fetch in a queue, asks the user once for their total size, and then downloads
 * them one after another in a routine that shows progress. DownloadAsset only queues; the routine
 * starts when the user presses "Download". A file's callback runs only after its download
 * succeeded and its size was checked, and a failure moves on to the next file.
 */
#include "src/content/DownloadFileHandler.h"

#include "engine/net/ParsedUrl.h"
#include "engine/net/WebRequest.h"
#include "src/content/FileExtensiton.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/ui/LoadingModal.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace pagelift {

namespace {

// Names the kept part of an interrupted download, so that only a download of
// the same URL (the same package version) continues it.
std::string PartKey(std::string_view url)
{
    // A 64-bit FNV-1a hash, where each byte is XORed in before the multiplication. The unsigned
    // arithmetic wraps by design, and the same URL always gives the same key.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : url)
        hash = (hash ^ c) * 1099511628211ull;
    // Room for 16 hexadecimal digits, padded with zeros, and the terminating null.
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

std::string LoadingHead()
{
    return LocalizationManager::Localize("Download model...") + " \n ";
}

} // namespace

void DownloadFileHandler::Awake()
{
    // The first handler to wake stays the shared instance; a second one does not replace it.
    if (!s_Instance)
        s_Instance = this;
}

void DownloadFileHandler::OnDestroy()
{
    // Only the registered handler clears the pointer, so destroying a second one leaves the first
    // reachable.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void DownloadFileHandler::DownloadAsset(std::string url, std::uint64_t filesize, std::filesystem::path target,
    std::function<void()> callback)
{
    filesToDownload.push_back(FileDownload { std::move(url), filesize, std::move(target), std::move(callback) });
}

void DownloadFileHandler::AskForPermission(std::function<void()> confirm, std::function<void()> cancel)
{
    // Sums the sizes queued at this moment; files added while the dialog is open are downloaded
    // too but are missing from the figure shown.
    std::uint64_t total = 0;
    for (const FileDownload& file : filesToDownload)
        total += file.filesize;
    AskDownload(total, std::move(confirm), std::move(cancel));
}

void DownloadFileHandler::AskDownload(std::uint64_t filesize, std::function<void()> confirm, std::function<void()> cancel)
{
    std::string body = "The app requires updates to run the theme. Filesize: " + FormatN2(ConvertBytesToMegabytes(filesize)) + " MB";
    // The dialog can outlive this handler, so the button's action holds a Ref and does nothing
    // once the handler is gone.
    Ref<DownloadFileHandler> self(this);
    auto download = [self, confirm = std::move(confirm)] {
        if (!self)
            return;
        self->StartRoutine(self->C_DownloadAsset());
        // Runs right after the routine has been started, not when the files are stored.
        if (confirm)
            confirm();
    };
    modal = ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of("Close", ButtonColor::No, std::move(cancel)), ModalButton::Of("Download", ButtonColor::Yes, download) });
}

Routine DownloadFileHandler::C_DownloadAsset()
{
    isDownloading = true;
    Ref<Modal> loading = ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Loading),
        LoadingModalContent(LoadingHead() + LocalizationManager::Localize("Please wait…")));
    // The queue is tested again after each file, so files added during a download are fetched in
    // the same run.
    while (!filesToDownload.empty()) {
        FileDownload file = std::move(filesToDownload.front());
        // The entry is moved out and removed before the first wait, so later additions to the
        // queue cannot disturb the file in progress.
        filesToDownload.pop_front();
        auto request = std::make_shared<WebRequest>(file.url);
        // The user's token goes only to the origin of the configured server; packages hosted
        // elsewhere are requested without it.
        if (IsRestOrigin(file.url))
            request->SetRequestHeader("Authorization", "Bearer " + GlobalData::Instance().UserToken());
        request->SetResumableDownloadFile(file.target, PartKey(file.url));
        request->Send();
        while (!request->IsDone()) {
            // The dialog is looked up anew each frame because it may have closed meanwhile; the
            // download then goes on without it.
            if (auto* dialog = dynamic_cast<LoadingModal*>(loading.Get()))
                dialog->UpdateBody(ProgressBody(request->BytesReceived(), request->ContentLength().value_or(0)));
            co_await NextFrame();
        }
        if (request->IsNetworkError() || request->IsHttpError()) {
            DownloadFailed(file, request->Error());
            // Skips the callback, so a file queued by BundleVersionChecker keeps its old version
            // line and the next check queues it again.
            continue;
        }
        // An answer of another size than the package's is not the package
        // (an error page sent as 200, a cut-off body): it is not kept, and
        // its version line stays, so that the next check fetches it again.
        std::error_code error;
        const std::uintmax_t stored = std::filesystem::file_size(file.target, error);
        // An announced size of 0 turns this check off.
        if (file.filesize > 0 && (error || stored != file.filesize)) {
            std::filesystem::remove(file.target, error);
            DownloadFailed(file, (error ? std::string("nothing stored") : std::to_string(stored) + " bytes") + " instead of the "
                    + std::to_string(file.filesize) + " announced");
            continue;
        }
        DebugUtils::PrintLog(TAG, "C_DownloadAsset", file.url);
        FileExtensiton::RemoveStaleParts(file.target);
        // Comes last because for theme packages this callback records the version, which must not
        // happen before the file has passed the size check.
        if (file.callback)
            file.callback();
    }
    isDownloading = false;
    if (loading)
        loading->Close();
}

void DownloadFileHandler::DownloadFailed(const FileDownload& file, const std::string& why)
{
    DebugUtils::PrintLog(TAG, "C_DownloadAsset", file.url + " failed: " + why, DebugUtils::LogType::Error);
    // The user sees a general message, while the URL and the reason go to the log. Each failed
    // file opens its own dialog.
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default),
        GenericModalContent("Notice", LocalizationManager::Localize("Error while loading.")),
        { ModalButton::Of("Close", ButtonColor::Close) });
}

std::string DownloadFileHandler::ProgressBody(std::int64_t received, std::int64_t total)
{
    // Negative counts become 0 first, since the cast to unsigned would turn them into enormous
    // sizes.
    auto megabytes = [](std::int64_t bytes) { return FormatN2(ConvertBytesToMegabytes(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)))); };
    return LoadingHead() + "Downloading: " + megabytes(received) + "/" + megabytes(total) + " MB";
}

double DownloadFileHandler::ConvertBytesToMegabytes(std::uint64_t bytes)
{
    // Multiplies twice by 1/1024, so 1572864 bytes give 1.5. A float rounds large byte counts,
    // which is fine for display, while the size check compares whole bytes.
    float value = static_cast<float>(bytes);
    value *= 0.0009765625f;
    value *= 0.0009765625f;
    return static_cast<double>(value);
}

std::string DownloadFileHandler::FormatN2(double value)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", value < 0 ? -value : value);
    std::string text(digits);
    std::string whole = text.substr(0, text.find('.'));
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Puts a comma wherever a multiple of three digits remains: "1234567" gets one before the
        // 2 and one before the 5, giving "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    // A value that rounds to zero loses its sign, so -0.001 becomes "0.00".
    return (value < 0 && text != "0.00" ? "-" : "") + grouped + text.substr(text.find('.'));
}

bool DownloadFileHandler::IsRestOrigin(const std::string& url)
{
    auto package = ParsedUrl::Parse(url);
    auto rest = ParsedUrl::Parse(ConfigScript::DomainUrl());
    // If either URL cannot be parsed the answer is false, and no token is sent.
    return package && rest && package->Origin() == rest->Origin();
}

} // namespace pagelift
