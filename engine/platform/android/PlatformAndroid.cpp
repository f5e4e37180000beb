#include "engine/platform/Platform.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <android/log.h>

#include <cstdio>
#include <string>

namespace pagelift {

bool Platform::NeedsOffscreenSurface()
{
    return false;
}

std::filesystem::path Platform::DefaultDataFolder()
{
    // The app's internal storage, private to it and kept across updates.
    char* folder = SDL_GetPrefPath("pagelift", "pagelift");
    if (!folder)
        return std::filesystem::temp_directory_path() / "pagelift";
    std::filesystem::path path(folder);
    SDL_free(folder);
    return path;
}

void Platform::InstallLogSink()
{
    Log::SetSink([](LogLevel level, std::string_view line) {
        const int priority = level == LogLevel::Error     ? ANDROID_LOG_ERROR
                             : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                          : ANDROID_LOG_INFO;
        const std::string text(line);
        __android_log_write(priority, "pagelift", text.c_str());
        std::fprintf(stderr, "%s\n", text.c_str());
    });
}

} // namespace pagelift
