/*
 * Carries one HTTP request through a libcurl easy handle and records the outcome in the shared
 * request state. Prepare copies the configuration into handle options and registers static
 * callbacks. While the transfer runs, libcurl feeds these with header lines and body chunks.
 * Finish or Abort then closes the request through End. A callback that returns false makes libcurl
 * stop with an error, and the reason waits in a member until Finish picks it up. Writes to the
 * response take the request's mutex, while the transfer's own members go without a lock because a
 * single thread uses them.
 */
#include "engine/net/WebTransfer.h"

#include "engine/net/TlsTrust.h"
#include "engine/net/WebRedirect.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace pagelift {

namespace {

// Larger reads than libcurl's 16 KB default keep a fast download from being
// bound by callback overhead.
constexpr long kReceiveBufferSize = 256 * 1024;
// A Content-Length beyond this is not trusted for reserving memory up front.
constexpr std::int64_t kMaxReserve = 256 * 1024 * 1024;

// CR and LF are stripped only at the back, where libcurl leaves the line ending of each header
// line.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Returns the first match, or null. The pointer leads into the container, so it is valid only
// until the headers are changed or cleared.
const std::string* FindHeader(const WebHeaders& headers, std::string_view name)
{
    auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& h) {
        // The four-iterator form of equal also compares lengths, so "Content" does not match
        // "Content-Type". The casts matter because tolower is undefined for negative char values.
        return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    });
    return found == headers.end() ? nullptr : &found->second;
}

bool HasHeader(const WebHeaders& headers, std::string_view name)
{
    return FindHeader(headers, name) != nullptr;
}

} // namespace

// Owns what libcurl needs for the whole transfer. The header list and the form are referenced by
// the handle, not copied, so they must outlive the transfer.
struct WebTransfer::Curl {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;

    ~Curl()
    {
        // All three calls accept null, so a request without a form, or one whose handle could not
        // be created, needs no special case.
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }
};

// Plain static functions, as libcurl's C interface requires; self is the WebTransfer that Prepare
// registered.
struct WebTransfer::Callbacks {
    static size_t Header(char* data, size_t size, size_t count, void* self)
    {
        // Any count other than the one offered tells libcurl to fail the transfer with a write
        // error, so 0 stands for "stop".
        return static_cast<WebTransfer*>(self)->OnHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
    }

    // Called once the connection is up (new or reused), before the request goes out.
    static int Connected(void* self, char*, char*, int, int)
    {
        // Stays set for later redirect hops too; FailureStatus uses it to tell the two kinds of
        // timeout apart.
        static_cast<WebTransfer*>(self)->connected_ = true;
        return CURL_PREREQFUNC_OK;
    }

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<WebTransfer*>(self)->OnBody(data, size * count) ? size * count : 0;
    }
};

WebTransfer::WebTransfer(std::shared_ptr<WebRequestShared> request)
    : request_(std::move(request))
    , curl_(std::make_unique<Curl>())
{
}

// Defined here because unique_ptr needs the complete Curl type to destroy it, and the header only
// declares it.
WebTransfer::~WebTransfer() = default;

void* WebTransfer::Handle() const
{
    return curl_->easy;
}

bool WebTransfer::Prepare()
{
    const WebRequestConfig& config = request_->config;
    CURL* easy = curl_->easy;
    if (!easy) {
        End(WebRequestStatus::Error, "Cannot create a transfer");
        return false;
    }
    // The file is opened before the headers are built, since SetUpHeaders asks it where to resume.
    if (config.downloadFile) {
        file_.emplace(*config.downloadFile, config.resumeKey);
        if (!file_->Open()) {
            End(WebRequestStatus::Error, file_->Error());
            return false;
        }
    }
    curl_easy_setopt(easy, CURLOPT_URL, config.url.c_str());
    // Without this libcurl may use signals for name lookup timeouts, which does not work in a
    // multi-threaded process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer and writes the detailed failure text there, which Finish prefers
    // to the generic message.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    // libcurl follows redirects by itself, but EndOfHeaders sees each one first and can stop it.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Only the web: a URL or redirect from a server never reaches a file,
    // FTP or any other scheme libcurl knows.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Certificates are always checked; there is deliberately no switch.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host being contacted, on top of the chain check
    // above.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies string options, so the local path may go out of scope. An empty path leaves
    // libcurl's default trust store in place.
    if (const std::string bundle = TlsTrust::Bundle().string(); !bundle.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.c_str());
    // Left unset, libcurl puts no limit on the total time; an unset connect timeout below falls
    // back to libcurl's own default.
    if (config.timeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(config.timeout.count()));
    if (config.connectTimeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connectTimeout.count()));
    // A server that trickles (or stops) cannot hold a transfer open for ever.
    if (config.lowSpeedBytesPerSecond > 0 && config.lowSpeedTime.count() > 0) {
        // The two options work as a pair: the rate must stay below the limit for the whole time.
        // libcurl then reports an ordinary timeout, which FailureStatus maps like the others.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(config.lowSpeedBytesPerSecond));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(config.lowSpeedTime.count()));
    }
    // An explicit limit wins; otherwise the default depends on whether the body goes to disk or to
    // memory. EndOfHeaders may lower it later, but does not raise it.
    bodyLimit_ = config.maxBodyBytes.value_or(file_ ? WebRequest::DefaultMaxFileBody : WebRequest::DefaultMaxMemoryBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Callbacks::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Callbacks::Connected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Callbacks::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    SetUpBody();
    SetUpHeaders();
    return true;
}

// Chooses one body source: a raw body comes before form parts, and parts before plain fields. When
// there are parts, the fields join them in the same multipart form.
void WebTransfer::SetUpBody()
{
    const WebRequestConfig& config = request_->config;
    CURL* easy = curl_->easy;
    std::string method = config.EffectiveMethod();
    if (config.body) {
        // libcurl does not copy this data. It stays alive because request_ shares ownership of the
        // configuration. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, config.body->data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(config.body->size()));
    } else if (!config.parts.empty()) {
        curl_->mime = curl_mime_init(easy);
        for (const auto& [name, value] : config.fields) {
            curl_mimepart* part = curl_mime_addpart(curl_->mime);
            curl_mime_name(part, name.c_str());
            curl_mime_data(part, value.data(), value.size());
        }
        for (const WebFormPart& form : config.parts) {
            curl_mimepart* part = curl_mime_addpart(curl_->mime);
            curl_mime_name(part, form.name.c_str());
            // curl_mime_data copies the bytes, and the explicit size keeps zero bytes inside them.
            curl_mime_data(part, reinterpret_cast<const char*>(form.bytes.data()), form.bytes.size());
            if (!form.fileName.empty())
                curl_mime_filename(part, form.fileName.c_str());
            if (!form.contentType.empty())
                curl_mime_type(part, form.contentType.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, curl_->mime);
    } else if (!config.fields.empty()) {
        for (const auto& [name, value] : config.fields) {
            // Names and values are percent-encoded so that separators inside them survive: a = "x
            // y" and b = "1&2" become "a=x%20y&b=1%262".
            char* escapedName = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
            char* escapedValue = curl_easy_escape(easy, value.data(), static_cast<int>(value.size()));
            // Appended piece by piece: g++ 12 at -O3 falsely reports -Wrestrict
            // on "literal" + std::string&&.
            if (!formBody_.empty())
                formBody_ += '&';
            formBody_ += escapedName ? escapedName : "";
            formBody_ += '=';
            formBody_ += escapedValue ? escapedValue : "";
            curl_free(escapedName);
            curl_free(escapedValue);
        }
        // The text is a member because libcurl keeps only the pointer until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, formBody_.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody_.size()));
    } else if (method == "POST") {
        // Setting an empty body is what turns the request into a POST; without it libcurl would
        // send a GET.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t { 0 });
    }
    // NOBODY also tells libcurl not to wait for a body, which a bare method name would not.
    // CUSTOMREQUEST only replaces the word on the request line. A GET with a body needs it because
    // the body options have already switched the handle to POST.
    if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method != "POST" && (method != "GET" || config.HasBody()))
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
}

// Headers from the configuration go in first, and each default is added only if the caller did not
// set that header.
void WebTransfer::SetUpHeaders()
{
    const WebRequestConfig& config = request_->config;
    auto add = [&](const std::string& line) { curl_->headers = curl_slist_append(curl_->headers, line.c_str()); };
    for (const auto& [name, value] : config.headers)
        // libcurl drops "Name:" with nothing after it; "Name;" sends an empty value.
        add(value.empty() ? name + ";" : name + ": " + value);
    // Only a raw body needs this; for form bodies libcurl writes the content type itself.
    if (config.body && !config.bodyContentType.empty() && !HasHeader(config.headers, "Content-Type"))
        add("Content-Type: " + config.bodyContentType);
    // No "Expect: 100-continue": servers that never answer 100 would cost a
    // one-second stall on every large body.
    if (!HasHeader(config.headers, "Expect"))
        add("Expect:");
    // With 1000 bytes already in the part this asks for "bytes=1000-", the rest of the file.
    // ContinueOrRestart checks what the server made of it.
    if (file_ && file_->ResumeOffset() > 0 && !HasHeader(config.headers, "Range"))
        add("Range: bytes=" + std::to_string(file_->ResumeOffset()) + "-");
    curl_easy_setopt(curl_->easy, CURLOPT_HTTPHEADER, curl_->headers);
}

// Receives the status line, each header and the blank line that ends them. Returning false stops
// the transfer.
bool WebTransfer::OnHeaderLine(std::string_view line)
{
    line = Trim(line);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 100).
        statusLine_ = line;
        // Headers of an earlier hop must go, or its Location would make the final answer look like
        // a redirect.
        headers_.clear();
        return true;
    }
    if (line.empty())
        return EndOfHeaders();
    // Only the first colon splits, so a URL in the value stays whole. A line without a name is
    // skipped rather than treated as an error.
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        headers_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return true;
}

// One response's headers are complete: a redirect is checked before libcurl
// follows it; a final answer is published, and a body announced beyond the
// ceiling is refused before any of it arrives.
bool WebTransfer::EndOfHeaders()
{
    long code = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(curl_->easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(curl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A 3xx without a Location cannot be followed, so it continues below as a final answer.
    if (const std::string* location = FindHeader(headers_, "Location"); location && code >= 300 && code < 400)
        return RedirectAllowed(code, *location);
    if (length > bodyLimit_)
        return Refuse("Response announces " + std::to_string(length) + " bytes, over the limit of " + std::to_string(bodyLimit_));
    // A body may exceed its announced length only by the margin before OnBody refuses it.
    if (length >= 0)
        bodyLimit_ = std::min(bodyLimit_, static_cast<std::int64_t>(length) + WebRequest::AnnouncedLengthMargin);
    if (!file_ && length > 0 && length <= kMaxReserve && code < 300)
        body_.reserve(static_cast<size_t>(length));
    // Must come before body data arrives, because OnBody acts on the flags it sets. Other
    // downloads keep writeBody_ at true.
    if (file_ && file_->IsResumable())
        ContinueOrRestart(code);
    std::lock_guard lock(request_->mutex);
    request_->response.code = code;
    request_->response.headers = headers_;
    request_->response.contentLength = length >= 0 ? std::optional<std::int64_t>(length) : std::nullopt;
    return true;
}

bool WebTransfer::RedirectAllowed(long code, const std::string& location)
{
    // A relative Location is resolved against the URL that answered, which after the first hop is
    // no longer the configured one.
    char* answered = nullptr;
    curl_easy_getinfo(curl_->easy, CURLINFO_EFFECTIVE_URL, &answered);
    std::string current = answered ? answered : request_->config.url;
    auto target = WebRedirect::Resolve(current, location);
    if (!target)
        return Refuse("HTTP " + std::to_string(code) + " redirect to an unreadable location");
    // The first URL, the current one and the presence of a body are all passed to the check; a
    // returned text is the reason to refuse.
    auto refusal = WebRedirect::Refusal(request_->config.url, current, *target, request_->config.HasBody());
    return refusal ? Refuse("Redirect refused: " + *refusal) : true;
}

// Returns false so that callers can pass it straight on to the callback. Finish reports the stored
// reason instead of libcurl's write error.
bool WebTransfer::Refuse(std::string reason)
{
    refusal_ = std::move(reason);
    return false;
}

// A 206 goes on at the part's end, when it starts there; a 200 carries the
// whole file, so the part starts over; nothing else is written to the part.
void WebTransfer::ContinueOrRestart(long code)
{
    // Starting from false keeps the part untouched for statuses not handled below, such as 404 or
    // 503.
    writeBody_ = false;
    if (code == 206) {
        // The trailing hyphen makes the match exact: "bytes 1000-" accepts "bytes 1000-4999/5000"
        // but not "bytes 10000-".
        std::string expected = "bytes " + std::to_string(file_->ResumeOffset()) + "-";
        const std::string* range = FindHeader(headers_, "Content-Range");
        writeBody_ = range && range->starts_with(expected);
        refusedRange_ = !writeBody_;
    } else if (code == 200) {
        writeBody_ = file_->Restart();
    } else if (code == 416) {
        refusedRange_ = true;
    }
}

bool WebTransfer::OnBody(const char* data, size_t size)
{
    // Checked before storing, so a chunk that would cross the limit is refused whole. On a resumed
    // download the count covers only this transfer, not bytes already in the part.
    if (received_ + static_cast<std::int64_t>(size) > bodyLimit_)
        return Refuse("Response body over the limit of " + std::to_string(bodyLimit_) + " bytes");
    // An error page is swallowed while the transfer runs on, so Finish can still report its
    // status. A refused range stops at once.
    if (file_ && !writeBody_)
        return !refusedRange_;
    if (file_) {
        // No reason is stored here; Finish takes it from the file's own error.
        if (!file_->Write(data, size))
            return false;
    } else {
        body_.insert(body_.end(), data, data + size);
    }
    received_ += static_cast<std::int64_t>(size);
    std::lock_guard lock(request_->mutex);
    request_->response.received = received_;
    return true;
}

// A timeout before any connection was up counts as a connection timeout; one during the exchange,
// including a stalled body, counts as TimedOut.
WebRequestStatus WebTransfer::FailureStatus(int curlCode) const
{
    if (curlCode != CURLE_OPERATION_TIMEDOUT)
        return WebRequestStatus::Error;
    return connected_ ? WebRequestStatus::TimedOut : WebRequestStatus::ConnectionTimedOut;
}

void WebTransfer::Finish(int curlCode)
{
    // Tested before the result code, because a refused range can end either with a write error or,
    // when the answer had no body, with CURLE_OK. Only a resumable download sets the flag, so
    // file_ is present.
    if (refusedRange_) {
        file_->Remove();
        End(WebRequestStatus::Error, "The server would not continue the download");
        return;
    }
    if (curlCode != CURLE_OK) {
        std::string error = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        if (file_ && !file_->Error().empty())
            error = file_->Error();
        if (!refusal_.empty()) {
            End(WebRequestStatus::Error, refusal_);
            return;
        }
        End(FailureStatus(curlCode), error);
        return;
    }
    long code = 0;
    curl_easy_getinfo(curl_->easy, CURLINFO_RESPONSE_CODE, &code);
    // An HTTP error still ends as Finished: a 404 delivers its body, with the status line as the
    // error text.
    std::string error = code >= 400 ? (statusLine_.empty() ? "HTTP " + std::to_string(code) : statusLine_) : "";
    // An error page never replaces a good file.
    if (file_ && code < 400 && !file_->Commit()) {
        End(WebRequestStatus::Error, file_->Error());
        return;
    }
    End(WebRequestStatus::Finished, error);
}

void WebTransfer::Abort()
{
    End(WebRequestStatus::Aborted, "Request aborted");
}

// Every ending passes through here, even after a failed Open, a Commit or a Remove, so the file's
// Discard must tolerate all of these.
void WebTransfer::End(WebRequestStatus status, std::string error)
{
    if (file_)
        file_->Discard();
    // Status, error and body change under one lock, so a reader holding it cannot see a finished
    // status without its body. A failed or aborted request does not hand over a partial body.
    std::lock_guard lock(request_->mutex);
    request_->response.status = status;
    request_->response.error = std::move(error);
    request_->response.received = received_;
    if (status == WebRequestStatus::Finished)
        request_->response.body = std::move(body_);
}

} // namespace pagelift
