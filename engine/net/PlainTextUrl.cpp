/*
 * Judges by the parsed scheme and host text alone, with no name lookup, whether a URL is
 * unencrypted and leaves the machine.
 */
#include "engine/net/PlainTextUrl.h"

#include "engine/net/ParsedUrl.h"

#include <arpa/inet.h>
#include <string>

namespace pagelift {

namespace {

bool IsLoopback(std::string host)
{
    // libcurl keeps the brackets of an IPv6 host: [::1] becomes ::1.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host.ends_with(".localhost") || host == "::1")
        return true;
    in_addr address {};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace

bool PlainTextUrl::CrossesTheNetwork(std::string_view text)
{
    auto url = ParsedUrl::Parse(text);
    if (!url)
        return false;
    std::string scheme = url->Scheme();
    return (scheme == "http" || scheme == "ws") && !IsLoopback(url->Host());
}

} // namespace pagelift
