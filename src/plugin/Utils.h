#pragma once

#include <string>
#include <string_view>

namespace pagelift::plugin {

class Utils {
public:
    // True on an Android emulator: its build fingerprint holds "generic".
    // Always false on desktop, which has no build fingerprint.
    static bool IsEmulator() { return IsEmulatorFingerprint(BuildFingerprint()); }
    static bool IsEmulatorFingerprint(std::string_view fingerprint) { return fingerprint.find("generic") != std::string_view::npos; }

    // The platform's build fingerprint ("ro.build.fingerprint"); empty on desktop.
    static std::string BuildFingerprint();
};

} // namespace pagelift::plugin
