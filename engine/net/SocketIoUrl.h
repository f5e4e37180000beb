#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pagelift {

// A socket server address: http, https, ws or wss, a host, an optional port and
// the path (by default "/socket.io/"). A query in the address is kept and sent
// with every request.
struct SocketIoUrl {
    bool secure = false;
    std::string host;
    std::string port;
    std::string path = "/socket.io/";
    std::string query;

    static std::optional<SocketIoUrl> Parse(std::string_view url);

    // The request target for `transport`, e.g.
    // "/socket.io/?EIO=4&transport=polling&sid=abc".
    std::string Target(std::string_view engineQuery) const;
    // "host" or "host:port" for the Host header.
    std::string HostHeader() const;
};

} // namespace pagelift
