#pragma once

#include <filesystem>

namespace pagelift {

// The certificate authorities that HTTP and Socket.IO trust. By default the
// system's store; where the platform has none (a phone), a PEM bundle shipped
// with the app, set once at start before the first connection. Verification
// itself is never turned off.
class TlsTrust {
public:
    // An empty path goes back to the system store alone.
    static void SetBundle(std::filesystem::path bundle);
    static std::filesystem::path Bundle();
};

} // namespace pagelift
