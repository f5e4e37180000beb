#pragma once

#include <filesystem>
#include <optional>

namespace pagelift {

// What differs between a desktop and a phone, behind one seam. A desktop
// build compiles desktop/PlatformDesktop.cpp, an Android build
// android/PlatformAndroid.cpp; the rest of the app does not know which.
class Platform {
public:
    // Whether the app should draw into an offscreen surface because nothing
    // can show a window (a desktop without a display). Never on a phone.
    static bool NeedsOffscreenSurface();

    // The data folder used when none is given: the user's data folder on a
    // desktop ($XDG_DATA_HOME/pagelift or ~/.local/share/pagelift), the app's
    // internal storage on Android.
    static std::filesystem::path DefaultDataFolder();

    // Adds the platform's own log beside stderr (logcat on Android), where
    // it has one. Call once at start.
    static void InstallLogSink();

    // Where the app's resources (fonts, translation tables, certificate
    // bundle) can be read by path, when the platform decides it: none on a
    // desktop, where they lie beside the program. On Android they are assets
    // inside the package, copied once into `dataFolder`/resources (again
    // after an update) because fonts and tables are read from files.
    static std::optional<std::filesystem::path> ResourceFolder(const std::filesystem::path& dataFolder);

    // Whether TLS can verify servers against a certificate store of the
    // system; where it cannot (Android's store is not reachable by path), the
    // app ships a bundle.
    static bool HasSystemCertificateStore();
};

} // namespace pagelift
