#pragma once

#include <string_view>

namespace pagelift {

// Whether a server URL sends its traffic (tokens, login codes) unencrypted
// across a network: http or ws to a host other than this machine's loopback
// ("localhost", 127.0.0.0/8, ::1). An unreadable URL counts as not.
struct PlainTextUrl {
    static bool CrossesTheNetwork(std::string_view url);
};

} // namespace pagelift
