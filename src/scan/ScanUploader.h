#pragma once

#include "engine/core/Routine.h"
#include "src/scan/ScanModel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

class Component;
class WebRequest;

// The upload loop that both sending scenes share: hand-overs wait in `scans`
// in the order their encodings finished and go to the REST server one after
// the other; the URL of each stored file is handed over to the room. A failed
// upload or an answer without the URL is logged and dropped, and the loop goes
// on with the next one: the visitor learns of it through the wait's time-out.
class ScanUploader {
public:
    static constexpr const char* TAG = "ScanUploader";
    static constexpr const char* UploadPath = "/api/file/geturl";

    // What is done with a stored file's URL and its model's name.
    using HandOver = std::function<void(const std::string& url, const std::string& model)>;

    explicit ScanUploader(HandOver handOver);

    // Appends a hand-over; starts the loop on `owner` unless it runs.
    void Enqueue(Component& owner, ScanModel scan);
    // The loop itself; it ends when the queue is empty. Callers that must
    // wait for it await it rather than starting it through Enqueue.
    Routine C_SendTexture();

    bool IsScanning() const { return isScanning; }
    std::size_t Pending() const { return scans.size(); }

    // POST <DomainUrl>/api/file/geturl with the token, as a multipart form of
    // exactly one part: no field name, file name ".dat",
    // "application/octet-stream", the JPEG bytes.
    static std::shared_ptr<WebRequest> SendUploadRequest(const std::vector<std::uint8_t>& jpeg);
    // "data"."url" of the answer; none for any other shape.
    static std::optional<std::string> ReadUploadUrl(std::string_view answer);

private:
    void Finish(const WebRequest& request, const std::string& model);

    HandOver handOver_;
    std::deque<ScanModel> scans;
    bool isScanning = false;
};

} // namespace pagelift
