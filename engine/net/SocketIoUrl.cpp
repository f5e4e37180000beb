/*
 * Splits a server address into its parts and rebuilds from them the target and Host header of a
 * request. Parse narrows string views step by step and gives nullopt at the first part it can't
 * accept, so callers never see a half-filled address.
 */
#include "engine/net/SocketIoUrl.h"

namespace pagelift {

namespace {

bool IsPort(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

std::optional<SocketIoUrl> SocketIoUrl::Parse(std::string_view url)
{
    SocketIoUrl parsed;
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    std::string_view scheme = url.substr(0, schemeEnd);
    if (scheme == "https" || scheme == "wss")
        parsed.secure = true;
    else if (scheme != "http" && scheme != "ws")
        return std::nullopt;
    std::string_view rest = url.substr(schemeEnd + 3);
    std::size_t pathStart = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, pathStart);
    rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);

    std::size_t colon = authority.rfind(':');
    bool bracketed = !authority.empty() && authority.front() == '[';
    // With brackets, only a colon right after "]" starts a port: "[::1]:8080" gives 8080, while
    // the last colon of "[::1]" belongs to the address and the scheme's default port applies.
    if (colon != std::string_view::npos && (!bracketed || authority[colon - 1] == ']')) {
        parsed.port = std::string(authority.substr(colon + 1));
        authority = authority.substr(0, colon);
        if (!IsPort(parsed.port))
            return std::nullopt;
    } else {
        parsed.port = parsed.secure ? "443" : "80";
    }
    // The host is stored without brackets, the form that address parsing and name lookup take;
    // HostHeader puts them back.
    if (bracketed && authority.size() >= 2 && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    if (authority.empty() || authority.find_first_of("@ /") != std::string_view::npos)
        return std::nullopt;
    parsed.host = std::string(authority);

    std::size_t queryStart = rest.find('?');
    std::string_view path = rest.substr(0, queryStart);
    if (queryStart != std::string_view::npos)
        parsed.query = std::string(rest.substr(queryStart + 1));
    // An empty path or "/" keeps the default path; "/chat" becomes "/chat/".
    if (!path.empty() && path != "/") {
        parsed.path = std::string(path);
        if (parsed.path.back() != '/')
            parsed.path += '/';
    }
    return parsed;
}

std::string SocketIoUrl::Target(std::string_view engineQuery) const
{
    // The address's own query comes last: "token=1" after "EIO=4" gives
    // "/socket.io/?EIO=4&token=1".
    std::string target = path + "?" + std::string(engineQuery);
    if (!query.empty())
        target += "&" + query;
    return target;
}

std::string SocketIoUrl::HostHeader() const
{
    // The port is left out only when it is the default of this scheme, so a secure address on port
    // 80 keeps ":80".
    bool standard = (secure && port == "443") || (!secure && port == "80");
    std::string host = this->host.find(':') != std::string::npos ? "[" + this->host + "]" : this->host;
    return standard ? host : host + ":" + port;
}

} // namespace pagelift
