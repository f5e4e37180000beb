/*
 * Implements the main thread's handle on an HTTP request as a thin layer over a block it shares
 * with the worker. Setters fill the configuration while the status is NotSent; Send moves the
 * status to InProgress under the lock and submits the block. From then on the response getters
 * read under that lock, while the configuration getters need none because the configuration has
 * stopped changing. Abort settles an unsent request itself, but for one in flight it raises a flag
 * and wakes the worker.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequestShared.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace pagelift {

namespace {

constexpr const char* kTag = "WebRequest";

bool SameName(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so "Content" does not match "Content-Type".
    // The casts matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// RFC 9110 token characters: what a method or a header name may hold.
bool IsToken(std::string_view text)
{
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
    });
}

bool IsSafeValue(std::string_view text)
{
    // The explicit length 3 keeps the NUL in the searched set; built from the bare literal, the
    // view would stop before it and look for CR and LF alone.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The first match wins when a name occurs twice. The value is returned as a copy, so
// ResponseHeader can release the lock before its caller uses it.
std::optional<std::string> FindHeader(const WebHeaders& headers, std::string_view name)
{
    auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

// Changing a request after Send is a programmer error: the worker reads the
// configuration without a lock from then on.
void ExpectNotSent(const WebRequestShared& shared)
{
    std::lock_guard lock(shared.mutex);
    // Abort before Send also leaves NotSent, so configuring a request after that trips the
    // assertion too.
    assert(shared.response.status == WebRequestStatus::NotSent && "configure a WebRequest before Send");
    (void)shared;
}

} // namespace

WebRequest::WebRequest(std::string url, std::string method)
    : shared_(std::make_shared<WebRequestShared>())
{
    shared_->config.url = std::move(url);
    // An empty method stays unset, which lets EffectiveMethod choose GET or POST; passing it to
    // SetMethod would log a refusal.
    if (!method.empty())
        SetMethod(std::move(method));
}

WebRequest::~WebRequest()
{
    Abort();
}

void WebRequest::SetUrl(std::string url)
{
    ExpectNotSent(*shared_);
    shared_->config.url = std::move(url);
}

const std::string& WebRequest::Url() const
{
    return shared_->config.url;
}

void WebRequest::SetMethod(std::string method)
{
    ExpectNotSent(*shared_);
    // A refused method leaves the previous one in force.
    if (!IsToken(method)) {
        Log::Error(kTag, "Refused method \"" + method + "\" for " + shared_->config.url);
        return;
    }
    shared_->config.method = std::move(method);
}

std::string WebRequest::Method() const
{
    return shared_->config.EffectiveMethod();
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value)
{
    ExpectNotSent(*shared_);
    // The value is not logged: it may be a bearer token.
    if (!IsToken(name) || !IsSafeValue(value)) {
        // A name that is not a token is logged as "?", so its line breaks or control characters
        // never reach the log.
        Log::Error(kTag, "Refused header \"" + std::string(IsToken(name) ? name : "?") + "\" for " + shared_->config.url);
        return;
    }
    WebHeaders& headers = shared_->config.headers;
    // Replacing keeps the first spelling and position: "accept" set after "Accept" changes the
    // value stored under "Accept".
    auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
    if (found != headers.end())
        found->second = value;
    else
        headers.emplace_back(name, value);
}

std::optional<std::string> WebRequest::RequestHeader(std::string_view name) const
{
    return FindHeader(shared_->config.headers, name);
}

const WebHeaders& WebRequest::RequestHeaders() const
{
    return shared_->config.headers;
}

void WebRequest::AddField(std::string name, std::string value)
{
    ExpectNotSent(*shared_);
    // Fields with the same name accumulate, unlike headers.
    shared_->config.fields.emplace_back(std::move(name), std::move(value));
}

void WebRequest::AddPart(WebFormPart part)
{
    ExpectNotSent(*shared_);
    shared_->config.parts.push_back(std::move(part));
}

void WebRequest::SetBody(std::vector<std::uint8_t> bytes, std::string contentType)
{
    ExpectNotSent(*shared_);
    // An empty vector still engages the optional, so HasBody is true and the default method
    // becomes POST.
    shared_->config.body = std::move(bytes);
    shared_->config.bodyContentType = std::move(contentType);
}

void WebRequest::SetBody(std::string_view text, std::string contentType)
{
    SetBody(std::vector<std::uint8_t>(text.begin(), text.end()), std::move(contentType));
}

void WebRequest::SetTimeout(std::chrono::milliseconds timeout)
{
    ExpectNotSent(*shared_);
    shared_->config.timeout = timeout;
}

void WebRequest::SetConnectTimeout(std::chrono::milliseconds timeout)
{
    ExpectNotSent(*shared_);
    shared_->config.connectTimeout = timeout;
}

void WebRequest::SetMaxBodyBytes(std::int64_t bytes)
{
    ExpectNotSent(*shared_);
    // A negative ceiling is stored as 0. Even 0 counts as set, distinct from never calling this.
    shared_->config.maxBodyBytes = std::max<std::int64_t>(0, bytes);
}

void WebRequest::SetLowSpeedLimit(std::int64_t bytesPerSecond, std::chrono::seconds time)
{
    ExpectNotSent(*shared_);
    shared_->config.lowSpeedBytesPerSecond = bytesPerSecond;
    shared_->config.lowSpeedTime = time;
}

void WebRequest::SetDownloadFile(std::filesystem::path path)
{
    ExpectNotSent(*shared_);
    shared_->config.downloadFile = std::move(path);
    // Dropping the key makes the later of the two download setters win.
    shared_->config.resumeKey.reset();
}

void WebRequest::SetResumableDownloadFile(std::filesystem::path path, std::string key)
{
    ExpectNotSent(*shared_);
    shared_->config.downloadFile = std::move(path);
    shared_->config.resumeKey = std::move(key);
}

void WebRequest::Send()
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->response.status != WebRequestStatus::NotSent) {
            Log::Warning(kTag, "Request to " + shared_->config.url + " was already sent");
            return;
        }
        // Set before Submit, so this write cannot overwrite a status the worker reports. The lock
        // ends with this block and is not held during Submit.
        shared_->response.status = WebRequestStatus::InProgress;
    }
    WebClient::Shared().Submit(shared_);
}

void WebRequest::Abort()
{
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->response.status == WebRequestStatus::NotSent) {
            // An unsent request is unknown to the worker, so its final state is written here; a
            // later Send then finds it no longer NotSent and returns with a warning.
            shared_->response.status = WebRequestStatus::Aborted;
            shared_->response.error = "Request aborted";
            return;
        }
        if (shared_->IsEnded())
            return;
    }
    // Raised before the wake, so the woken worker can see it. The status still reads InProgress
    // until the worker ends the transfer.
    shared_->abortRequested = true;
    WebClient::WakeShared();
}

WebRequestStatus WebRequest::Status() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->response.status;
}

bool WebRequest::IsDone() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->IsEnded();
}

bool WebRequest::IsNetworkError() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->IsEnded() && shared_->response.status != WebRequestStatus::Finished;
}

bool WebRequest::IsHttpError() const
{
    std::lock_guard lock(shared_->mutex);
    // Needs both conditions: a finished 404 counts and a finished 399 does not, nor does a
    // timed-out transfer, whatever code it holds.
    return shared_->response.status == WebRequestStatus::Finished && shared_->response.code >= 400;
}

long WebRequest::ResponseCode() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->response.code;
}

std::string WebRequest::Error() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->response.error;
}

WebHeaders WebRequest::ResponseHeaders() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->response.headers;
}

std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const
{
    std::lock_guard lock(shared_->mutex);
    return FindHeader(shared_->response.headers, name);
}

std::int64_t WebRequest::BytesReceived() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->response.received;
}

std::optional<std::int64_t> WebRequest::ContentLength() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->response.contentLength;
}

std::span<const std::uint8_t> WebRequest::Body() const
{
    // Once ended, the worker never touches the body again.
    std::lock_guard lock(shared_->mutex);
    if (!shared_->IsEnded())
        return {};
    // The span points into the shared block instead of copying it, so it must not be used after
    // this WebRequest is destroyed.
    return shared_->response.body;
}

std::string_view WebRequest::Text() const
{
    auto body = Body();
    // The bytes are viewed as they are, with no charset conversion and no terminating NUL, so use
    // the size.
    return std::string_view(reinterpret_cast<const char*>(body.data()), body.size());
}

} // namespace pagelift
