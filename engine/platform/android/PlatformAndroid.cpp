#include "engine/platform/Platform.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <android/log.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace pagelift {

namespace {

constexpr const char* kTag = "Platform";

// A file inside the package, read through SDL, which reads APK assets.
std::optional<std::string> ReadAsset(const std::string& name)
{
    SDL_RWops* file = SDL_RWFromFile(name.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    while (const std::size_t n = SDL_RWread(file, buffer, 1, sizeof buffer))
        bytes.append(buffer, n);
    SDL_RWclose(file);
    return bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written under a temporary name and renamed, so a half copy never passes
// for the resource.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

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

std::optional<std::filesystem::path> Platform::ResourceFolder(const std::filesystem::path& dataFolder)
{
    // The build lists every resource in "manifest.txt", with a build stamp
    // on its first line, so a copy is made again only after an update.
    const std::optional<std::string> manifest = ReadAsset("resources/manifest.txt");
    if (!manifest) {
        Log::Error(kTag, "the package holds no resources/manifest.txt");
        return std::nullopt;
    }
    const std::filesystem::path folder = dataFolder / "resources";
    if (ReadFile(folder / "manifest.txt") == *manifest)
        return folder;
    std::istringstream names(*manifest);
    std::string name;
    std::getline(names, name);
    while (std::getline(names, name)) {
        if (name.empty())
            continue;
        const std::optional<std::string> bytes = ReadAsset("resources/" + name);
        if (!bytes || !WriteFile(folder / name, *bytes)) {
            Log::Error(kTag, "cannot copy the resource " + name);
            return std::nullopt;
        }
    }
    // The manifest goes last: an interrupted copy is made again next start.
    if (!WriteFile(folder / "manifest.txt", *manifest))
        return std::nullopt;
    return folder;
}

bool Platform::HasSystemCertificateStore()
{
    return false;
}

} // namespace pagelift
