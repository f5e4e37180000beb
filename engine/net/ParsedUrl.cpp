/*
 * Wraps a libcurl URL handle: parsing or resolving fills a fresh handle, and the getters ask
 * libcurl for a part of it on each call. Copies of a ParsedUrl share one handle, which nothing
 * here changes once the object exists.
 */
#include "engine/net/ParsedUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace pagelift {

struct ParsedUrl::Handle {
    explicit Handle(CURLU* owned)
        : url(owned)
    {
    }
    ~Handle() { curl_url_cleanup(url); }
    // A copied Handle would free the same CURLU twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    CURLU* url;
};

ParsedUrl::ParsedUrl(std::shared_ptr<Handle> handle)
    : handle_(std::move(handle))
{
}

std::optional<ParsedUrl> ParsedUrl::Parse(std::string_view text)
{
    auto handle = std::make_shared<Handle>(curl_url());
    if (!handle->url || curl_url_set(handle->url, CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return ParsedUrl(std::move(handle));
}

std::string ParsedUrl::Get(int part, unsigned flags) const
{
    char* text = nullptr;
    // A part that is missing or cannot be read comes back as an empty string.
    if (curl_url_get(handle_->url, static_cast<CURLUPart>(part), &text, flags) != CURLUE_OK)
        return {};
    std::string value(text);
    curl_free(text);
    return value;
}

std::string ParsedUrl::Scheme() const
{
    std::string scheme = Get(CURLUPART_SCHEME, 0);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

std::string ParsedUrl::Host() const
{
    std::string host = Get(CURLUPART_HOST, 0);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

std::string ParsedUrl::Port() const
{
    return Get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

std::string ParsedUrl::Origin() const
{
    return Scheme() + "://" + Host() + ":" + Port();
}

std::string ParsedUrl::Text() const
{
    return Get(CURLUPART_URL, 0);
}

std::optional<ParsedUrl> ParsedUrl::Resolve(std::string_view location) const
{
    // Setting a relative URL on a handle that already holds one resolves it against that one;
    // working on a duplicate leaves this URL as it was.
    auto handle = std::make_shared<Handle>(curl_url_dup(handle_->url));
    if (!handle->url || curl_url_set(handle->url, CURLUPART_URL, std::string(location).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return ParsedUrl(std::move(handle));
}

} // namespace pagelift
