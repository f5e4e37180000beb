#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagelift {

struct WebRequestShared;

enum class WebRequestStatus {
    NotSent,
    InProgress,
    // The server answered, whatever the status code (see IsHttpError).
    Finished,
    Error,
    Aborted,
    ConnectionTimedOut,
    TimedOut,
};

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart form body.
struct WebFormPart {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string fileName;
    std::string contentType;
};

// One HTTP request, made and polled by the main thread: configure it, Send,
// then read its state each frame until IsDone. The transfer runs on the
// WebClient worker; nothing calls back into the main thread. Dropping the
// handle while the transfer is under way aborts it.
//
// The body is, in this order of precedence: the raw body if one is set, else
// a multipart form if any part is added (fields are sent as parts too), else
// the URL-encoded fields if any. Without an explicit method a request is a
// GET, or a POST when it has a body.
//
// A download file is written under a temporary name beside the target and
// renamed into place only when the transfer succeeded with a status below
// 400; otherwise an existing file at the target is left untouched.
//
// Limits that hold for every request: a body has a ceiling (below), never
// more than its announced Content-Length plus a small margin; a transfer that
// moves fewer bytes a second than the low-speed limit for the low-speed time
// ends as TimedOut; a redirect is never followed from https to http, and a
// request with a body only within its own origin (307 and 308 would post the
// body again). A request refused by a limit ends as Error with the reason.
class WebRequest {
public:
    // The body ceilings unless SetMaxBodyBytes says otherwise.
    static constexpr std::int64_t DefaultMaxMemoryBody = 64LL * 1024 * 1024;
    static constexpr std::int64_t DefaultMaxFileBody = 4LL * 1024 * 1024 * 1024;
    // What a body may exceed its announced length by before it is cut.
    static constexpr std::int64_t AnnouncedLengthMargin = 64 * 1024;
    static constexpr std::int64_t DefaultLowSpeedBytesPerSecond = 1;
    static constexpr std::chrono::seconds DefaultLowSpeedTime { 30 };

    explicit WebRequest(std::string url = {}, std::string method = {});
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Configuration, before Send.
    void SetUrl(std::string url);
    const std::string& Url() const;
    // Any verb made of token characters ("GET", "PROPFIND"); others are refused (logged).
    void SetMethod(std::string method);
    std::string Method() const;
    // Sets or replaces a header (names compare case-insensitively). A name or
    // value that could break the header block (CR, LF, NUL) is refused (logged).
    void SetRequestHeader(std::string_view name, std::string_view value);
    std::optional<std::string> RequestHeader(std::string_view name) const;
    const WebHeaders& RequestHeaders() const;
    void AddField(std::string name, std::string value);
    void AddPart(WebFormPart part);
    void SetBody(std::vector<std::uint8_t> bytes, std::string contentType);
    void SetBody(std::string_view text, std::string contentType);
    // Zero means no limit (the connect time-out then is libcurl's own).
    void SetTimeout(std::chrono::milliseconds timeout);
    void SetConnectTimeout(std::chrono::milliseconds timeout);
    // The most body bytes this request takes, in memory or in its file.
    void SetMaxBodyBytes(std::int64_t bytes);
    // Below `bytesPerSecond` for `time`, the transfer ends as TimedOut.
    void SetLowSpeedLimit(std::int64_t bytesPerSecond, std::chrono::seconds time);
    void SetDownloadFile(std::filesystem::path path);
    // A download to `path` that can go on where an interrupted one stopped:
    // what arrived is kept in "<path>.<key>.part" when the transfer fails,
    // and the next resumable download with the same key asks for the rest
    // with a range request. A server that answers with the whole file
    // starts it over; one that refuses the range leaves nothing kept. The
    // key tells versions apart (a hash of the URL, say): a part is only
    // ever continued from the same key.
    void SetResumableDownloadFile(std::filesystem::path path, std::string key);

    void Send();
    // Ends the transfer at any time; the request then reads Aborted.
    void Abort();

    // State, polled from the main thread.
    WebRequestStatus Status() const;
    bool IsDone() const;
    // Ended without an answer: error, abort or time-out.
    bool IsNetworkError() const;
    // Finished with a status code of 400 or more.
    bool IsHttpError() const;
    long ResponseCode() const;
    // Empty on success; the status line ("HTTP/1.1 404 Not Found") for an
    // HTTP error; libcurl's text for a network error.
    std::string Error() const;
    WebHeaders ResponseHeaders() const;
    std::optional<std::string> ResponseHeader(std::string_view name) const;
    std::int64_t BytesReceived() const;
    std::optional<std::int64_t> ContentLength() const;
    // The body kept in memory, once the request is done (empty before, and
    // for a download to a file).
    std::span<const std::uint8_t> Body() const;
    std::string_view Text() const;

private:
    std::shared_ptr<WebRequestShared> shared_;
};

} // namespace pagelift
