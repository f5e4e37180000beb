/*
 * Holds process-wide settings in file-level variables and forwards quitting, frame rate and
 * background running to the current engine. The getters and Quit work without an engine, while the
 * two engine setters need one. The data folder is settled on first use and then remembered, so the
 * platform's folder has to be given before anything asks for it.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <system_error>

namespace pagelift {

namespace {

std::optional<NetworkReachability> reachabilityOverride;
// The folder in use; empty until PersistentDataPath or SetPersistentDataPath fills it.
std::optional<std::filesystem::path> dataPath;

std::optional<std::filesystem::path> platformDataPath;

std::filesystem::path DefaultDataPath()
{
    // A variable that is set but empty counts as not set.
    if (const char* explicitPath = std::getenv("PAGELIFT_DATA_DIR"); explicitPath && *explicitPath)
        return explicitPath;
    if (platformDataPath)
        return *platformDataPath;
    return std::filesystem::temp_directory_path() / "pagelift";
}

bool HasRouteBeyondLoopback()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // One interface that is up, running and has an address is enough, and ends the loop. This
        // shows a local link, not that a server answers.
        found = entry->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

} // namespace

void Application::Quit()
{
    if (Engine* engine = Engine::TryCurrent())
        engine->Quit();
}

int Application::TargetFrameRate()
{
    Engine* engine = Engine::TryCurrent();
    // Without an engine this gives -1, the value a new engine starts with.
    return engine ? engine->TargetFrameRate() : -1;
}

void Application::SetTargetFrameRate(int framesPerSecond)
{
    Engine::Current().SetTargetFrameRate(framesPerSecond);
}

bool Application::RunInBackground()
{
    Engine* engine = Engine::TryCurrent();
    return engine && engine->RunInBackground();
}

void Application::SetRunInBackground(bool run)
{
    Engine::Current().SetRunInBackground(run);
}

NetworkReachability Application::InternetReachability()
{
    if (reachabilityOverride)
        return *reachabilityOverride;
    // The interfaces are not told apart by kind, so ViaCarrierDataNetwork is reported only through
    // the override.
    return HasRouteBeyondLoopback() ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Application::SetReachabilityOverride(std::optional<NetworkReachability> reachability)
{
    reachabilityOverride = reachability;
}

const std::filesystem::path& Application::PersistentDataPath()
{
    // The returned reference is to the remembered path itself: SetPersistentDataPath changes what
    // it shows, and it must not be used after Reset.
    if (!dataPath) {
        dataPath = DefaultDataPath();
        std::error_code error;
        std::filesystem::create_directories(*dataPath, error);
        // A folder that cannot be made is logged but still kept as the path, so callers meet the
        // failure when they write.
        if (error)
            Log::Error("Application", "cannot create the data folder " + dataPath->string() + ": " + error.message());
    }
    return *dataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        Log::Error("Application", "cannot create the data folder " + path.string() + ": " + error.message());
    // Moved last, since the path is still needed for creating the folder and for the message.
    dataPath = std::move(path);
}

void Application::SetPlatformDataPath(std::filesystem::path path)
{
    platformDataPath = std::move(path);
}

Event<AppLifecycle>& Application::Lifecycle()
{
    static Event<AppLifecycle> event;
    return event;
}

void Application::Reset()
{
    Lifecycle().Clear();
    reachabilityOverride.reset();
    dataPath.reset();
    platformDataPath.reset();
}

} // namespace pagelift
