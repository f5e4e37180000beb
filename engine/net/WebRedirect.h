#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pagelift {

// The rule for the redirects a transfer follows. A request with a body (a
// login code, a token) would have it posted again on 307 and 308, so it is
// followed only within the origin it was first sent to; and no request is
// followed from https to a plain scheme.
struct WebRedirect {
    // `location` (absolute or relative) read against the URL that answered.
    static std::optional<std::string> Resolve(std::string_view answered, std::string_view location);
    // Why the redirect from `current` to `target` must not be followed by a
    // request first sent to `first`, or nothing when it may be.
    static std::optional<std::string> Refusal(std::string_view first, std::string_view current, std::string_view target, bool hasBody);
};

} // namespace pagelift
