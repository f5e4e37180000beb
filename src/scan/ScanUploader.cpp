/*
 * Uploads queued JPEGs one at a time and passes the URL from each good answer to the callback.
 * Enqueue starts the loop C_SendTexture, which sends a request, waits for it and lets Finish judge
 * the outcome. `isScanning` is what keeps Enqueue from starting a second loop beside a running
 * one.
 */
#include "src/scan/ScanUploader.h"

#include "engine/core/Component.h"
#include "engine/net/WebRequest.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"

#include <nlohmann/json.hpp>

namespace pagelift {

ScanUploader::ScanUploader(HandOver handOver)
    : handOver_(std::move(handOver))
{
}

void ScanUploader::Enqueue(Component& owner, ScanModel scan)
{
    // Queued before the loop is started, because a loop that finds the queue empty ends at once. A
    // running loop picks the entry up on a later pass.
    scans.push_back(std::move(scan));
    if (!isScanning)
        owner.StartRoutine(C_SendTexture());
}

Routine ScanUploader::C_SendTexture()
{
    isScanning = true;
    while (!scans.empty()) {
        // The entry leaves the queue before the wait, so Pending() does not count the upload in
        // progress, and hand-overs added meanwhile cannot disturb it.
        ScanModel scan = std::move(scans.front());
        scans.pop_front();
        std::shared_ptr<WebRequest> request = SendUploadRequest(scan.bytes);
        auto done = [request] { return request->IsDone(); };
        co_await Until(done);
        Finish(*request, scan.model);
    }
    // Nothing suspends between the last look at the queue and this line, so an Enqueue on the same
    // thread cannot slip in between and be left without a loop.
    isScanning = false;
}

void ScanUploader::Finish(const WebRequest& request, const std::string& model)
{
    if (request.IsNetworkError() || request.IsHttpError()) {
        DebugUtils::PrintLog(TAG, "C_SendTexture", request.Error(), DebugUtils::LogType::Error);
        return;
    }
    DebugUtils::PrintLog(TAG, "C_SendTexture", "Upload complete!");
    std::optional<std::string> url = ReadUploadUrl(request.Text());
    if (!url) {
        DebugUtils::PrintLog(TAG, "C_SendTexture", "The upload answer holds no \"data\".\"url\"; nothing is handed over.",
            DebugUtils::LogType::Error);
        return;
    }
    if (handOver_)
        handOver_(*url, model);
}

std::shared_ptr<WebRequest> ScanUploader::SendUploadRequest(const std::vector<std::uint8_t>& jpeg)
{
    auto request = std::make_shared<WebRequest>(ConfigScript::DomainUrl() + UploadPath, "POST");
    request->SetRequestHeader("Authorization", "Bearer " + GlobalData::Instance().UserToken());
    request->AddPart({ "", jpeg, ".dat", "application/octet-stream" });
    request->Send();
    return request;
}

std::optional<std::string> ScanUploader::ReadUploadUrl(std::string_view answer)
{
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so gives no URL. {"data":{"url":"a"}} gives "a"; {"data":null} gives none.
    const nlohmann::json document = nlohmann::json::parse(answer, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto data = document.find("data");
    if (data == document.end() || !data->is_object())
        return std::nullopt;
    const auto url = data->find("url");
    if (url == data->end() || !url->is_string())
        return std::nullopt;
    return url->get<std::string>();
}

} // namespace pagelift
