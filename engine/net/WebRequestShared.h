#pragma once

#include "engine/net/WebRequest.h"

#include <atomic>
#include <mutex>

namespace pagelift {

// What the main thread asked for. Written only before Send; read-only after,
// by both threads.
struct WebRequestConfig {
    std::string url;
    std::string method;
    WebHeaders headers;
    WebHeaders fields;
    std::vector<WebFormPart> parts;
    std::optional<std::vector<std::uint8_t>> body;
    std::string bodyContentType;
    std::chrono::milliseconds timeout { 0 };
    std::chrono::milliseconds connectTimeout { 0 };
    std::optional<std::int64_t> maxBodyBytes;
    std::int64_t lowSpeedBytesPerSecond = WebRequest::DefaultLowSpeedBytesPerSecond;
    std::chrono::seconds lowSpeedTime = WebRequest::DefaultLowSpeedTime;
    std::optional<std::filesystem::path> downloadFile;
    // Set for a resumable download: names its kept part.
    std::optional<std::string> resumeKey;

    bool HasBody() const { return body || !parts.empty() || !fields.empty(); }
    std::string EffectiveMethod() const { return !method.empty() ? method : HasBody() ? "POST" : "GET"; }
};

// What the worker reports. Every field is written under the mutex; the body
// is set together with the final status and never changes afterwards.
struct WebResponse {
    WebRequestStatus status = WebRequestStatus::NotSent;
    long code = 0;
    std::string error;
    WebHeaders headers;
    std::int64_t received = 0;
    std::optional<std::int64_t> contentLength;
    std::vector<std::uint8_t> body;
};

// The state a request handle and the worker share. The worker keeps its own
// reference, so a handle dropped in flight leaves nothing dangling.
struct WebRequestShared {
    WebRequestConfig config;
    mutable std::mutex mutex;
    WebResponse response;
    std::atomic<bool> abortRequested { false };

    bool IsEnded() const
    {
        return response.status != WebRequestStatus::NotSent && response.status != WebRequestStatus::InProgress;
    }
};

} // namespace pagelift
