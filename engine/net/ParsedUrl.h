#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pagelift {

// An absolute URL read by libcurl's URL parser, the one the transfers use,
// so that the checks made on a URL see it as the transfer will. Scheme and
// host come back in lower case.
class ParsedUrl {
public:
    // Nothing for text that is not an absolute URL. Schemes libcurl does not
    // speak (ws, wss) are read too.
    static std::optional<ParsedUrl> Parse(std::string_view text);

    std::string Scheme() const;
    std::string Host() const;
    // The written port, else the scheme's default.
    std::string Port() const;
    // "scheme://host:port"
    std::string Origin() const;
    std::string Text() const;
    // `location` (absolute or relative) read against this URL.
    std::optional<ParsedUrl> Resolve(std::string_view location) const;

private:
    struct Handle;
    explicit ParsedUrl(std::shared_ptr<Handle> handle);
    std::string Get(int part, unsigned flags) const;

    std::shared_ptr<Handle> handle_;
};

} // namespace pagelift
