#pragma once

#include "engine/net/WebDownloadFile.h"
#include "engine/net/WebRequestShared.h"

#include <memory>
#include <optional>

namespace pagelift {

// One request's libcurl easy handle on the worker thread: built from the
// request's configuration, fed by libcurl's callbacks, and finally turned
// into the request's ended state. Lives on the worker thread only.
class WebTransfer {
public:
    explicit WebTransfer(std::shared_ptr<WebRequestShared> request);
    ~WebTransfer();
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    // Sets the handle up; false when the request ended at once (bad
    // configuration, download file not creatable), its state already set.
    bool Prepare();
    // The libcurl easy handle, opaque here so that curl stays in the .cpp files.
    void* Handle() const;
    bool AbortRequested() const { return request_->abortRequested; }

    // Ends the request from libcurl's result code.
    void Finish(int curlCode);
    void Abort();

private:
    struct Curl;
    struct Callbacks;
    void End(WebRequestStatus status, std::string error);
    bool OnHeaderLine(std::string_view line);
    bool EndOfHeaders();
    bool RedirectAllowed(long code, const std::string& location);
    bool Refuse(std::string reason);
    void ContinueOrRestart(long code);
    bool OnBody(const char* data, std::size_t size);
    void SetUpBody();
    void SetUpHeaders();
    WebRequestStatus FailureStatus(int curlCode) const;

    std::shared_ptr<WebRequestShared> request_;
    std::unique_ptr<Curl> curl_;
    std::optional<WebDownloadFile> file_;
    // Whether the body of the response under way goes to file_: not for an
    // error page or a redirect of a resumable download, whose part it would spoil.
    bool writeBody_ = true;
    // A resumable download's server refused to continue its part.
    bool refusedRange_ = false;
    std::string formBody_;
    bool connected_ = false;
    std::string statusLine_;
    WebHeaders headers_;
    std::vector<std::uint8_t> body_;
    std::int64_t received_ = 0;
    std::int64_t bodyLimit_ = 0;
    // Why the transfer was cut short by one of its limits.
    std::string refusal_;
    char errorBuffer_[256] = {};
};

} // namespace pagelift
