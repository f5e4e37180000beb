#pragma once

#include "engine/core/Event.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pagelift {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// What the operating system tells an app about its life on a phone: going to
// and coming back from the background, memory running low, the end, and the
// graphics context made again (its GL objects gone) after a return.
enum class AppLifecycle {
    WillEnterBackground,
    DidEnterBackground,
    WillEnterForeground,
    DidEnterForeground,
    LowMemory,
    Terminating,
    GraphicsReset,
};

// Process-wide application services: quitting, frame rate and background
// running (forwarded to the current engine), internet reachability and the
// persistent data folder.
class Application {
public:
    static void Quit();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static bool RunInBackground();
    static void SetRunInBackground(bool run);

    // Whether the device has a network route other than loopback, read from
    // the operating system's interfaces. Tests set an override.
    static NetworkReachability InternetReachability();
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);

    // The folder where the app keeps its data across runs. Taken from
    // SetPersistentDataPath (the --data-dir option), else the environment
    // variable PAGELIFT_DATA_DIR, else the platform's folder given to
    // SetPlatformDataPath at start (Platform::DefaultDataFolder), else a
    // folder in the temporary directory. Created on first use.
    static const std::filesystem::path& PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);
    static void SetPlatformDataPath(std::filesystem::path path);
    // Raised on the main thread as the platform reports each change.
    static Event<AppLifecycle>& Lifecycle();

    // Forgets the chosen folders, the reachability override and the
    // lifecycle handlers (tests).
    static void Reset();
};

} // namespace pagelift
