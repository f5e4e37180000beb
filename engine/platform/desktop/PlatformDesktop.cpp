/*
 * Answers the platform questions for a desktop, mostly from environment variables. Nothing is
 * cached, so each call sees the environment as it is then.
 */
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <string_view>

namespace pagelift {

namespace {

// A variable that is set but empty counts as unset.
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool Platform::NeedsOffscreenSurface()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // An explicit request for the offscreen driver wins even when a display is available.
    if (driver && std::string_view(driver) == "offscreen")
        return true;
    return !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
}

std::filesystem::path Platform::DefaultDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "pagelift";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "pagelift";
    // Last resort when neither variable gives a folder; the system may clear this place.
    return std::filesystem::temp_directory_path() / "pagelift";
}

// stderr is the desktop's log: the default sink already writes there.
void Platform::InstallLogSink() {}

std::optional<std::filesystem::path> Platform::ResourceFolder(const std::filesystem::path&)
{
    return std::nullopt;
}

bool Platform::HasSystemCertificateStore()
{
    return true;
}

} // namespace pagelift
