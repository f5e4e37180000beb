/*
 * Builds the server addresses and camera setting in layers: the built-in REST default, a JSON
 * file, environment variables, then socket and log addresses derived from the REST one where still
 * empty. Current() loads them on first use and keeps them in a file-level optional. Override
 * changes a copy of the loaded settings and stores it back, and Reset empties the optional so that
 * the next use loads again. New settings from a load or an override pass through the plain-text
 * warning.
 */
#include "src/shell/DeploymentSettings.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/net/PlainTextUrl.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

namespace pagelift {

namespace {

std::optional<DeploymentSettings> current;

// Once per URL and process: a server reached in plain text across the
// network sees the token and login code in the clear, and so does anyone on
// the venue's network.
void WarnAboutPlainText(const DeploymentSettings& settings)
{
    // Reset does not clear this set, so loading the same addresses again stays quiet. If both
    // servers share one URL, only the REST warning appears.
    static std::set<std::string> warned;
    for (const auto& [what, url] : { std::pair { "REST", &settings.restUrl }, std::pair { "socket", &settings.socketUrl } }) {
        // The insertion comes second, so only URLs that cross the network are remembered; it
        // yields true just the first time.
        if (PlainTextUrl::CrossesTheNetwork(*url) && warned.insert(*url).second)
            Log::Warning("DeploymentSettings", std::string("The ") + what + " server " + *url
                    + " is reached without encryption: tokens and login codes cross the network in the clear (use https or wss)");
    }
}

std::string WithoutTrailingSlash(std::string url)
{
    // Removes every slash at the end, so "host/api//" becomes "host/api" and paths can be appended
    // without doubling the slash.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

void ReadFile(const std::filesystem::path& file, DeploymentSettings& settings)
{
    std::ifstream in(file);
    // A file that cannot be opened is no error; the values already in the settings stand.
    if (!in)
        return;
    try {
        nlohmann::json document = nlohmann::json::parse(in);
        // A missing key keeps the present value, but one of the wrong type throws. Keys are
        // applied in order, so if "socketUrl" is a number, the restUrl just read stays and the
        // later keys are not read.
        settings.restUrl = document.value("restUrl", settings.restUrl);
        settings.socketUrl = document.value("socketUrl", settings.socketUrl);
        settings.logUrl = document.value("logUrl", settings.logUrl);
        settings.camera = document.value("camera", settings.camera);
    } catch (const nlohmann::json::exception& error) {
        Log::Error("DeploymentSettings", "ignoring unreadable " + file.string() + ": " + error.what());
    }
}

void ReadEnvironment(const char* name, std::string& value)
{
    // An empty variable counts as unset, so it cannot blank out a value from the file.
    if (const char* text = std::getenv(name); text && *text)
        value = text;
}

} // namespace

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& dataFolder)
{
    DeploymentSettings settings;
    settings.restUrl = DefaultRestUrl;
    const char* configPath = std::getenv("PAGELIFT_CONFIG");
    // The named file replaces the one in the data folder; if it cannot be opened, the other is not
    // tried.
    ReadFile(configPath && *configPath ? std::filesystem::path(configPath) : dataFolder / "pagelift.json", settings);
    // Read after the file, so the environment wins over it.
    ReadEnvironment("PAGELIFT_REST_URL", settings.restUrl);
    ReadEnvironment("PAGELIFT_SOCKET_URL", settings.socketUrl);
    ReadEnvironment("PAGELIFT_LOG_URL", settings.logUrl);
    ReadEnvironment("PAGELIFT_CAMERA", settings.camera);
    // Has to come before the socket address is derived, or "host/" would give "host//socket.io/".
    settings.restUrl = WithoutTrailingSlash(settings.restUrl);
    // The socket and log servers default to the REST host.
    if (settings.socketUrl.empty())
        settings.socketUrl = settings.restUrl + "/socket.io/";
    if (settings.logUrl.empty())
        settings.logUrl = settings.restUrl;
    // The socket URL is not trimmed, because its path ends in a slash.
    settings.logUrl = WithoutTrailingSlash(settings.logUrl);
    return settings;
}

const DeploymentSettings& DeploymentSettings::Current()
{
    if (!current) {
        current = Load(Application::PersistentDataPath());
        WarnAboutPlainText(*current);
    }
    return *current;
}

void DeploymentSettings::Override(std::optional<std::string> restUrl, std::optional<std::string> socketUrl,
    std::optional<std::string> logUrl)
{
    // Works on a copy of the loaded settings, so arguments left out keep their present values.
    DeploymentSettings settings = Current();
    if (restUrl) {
        // Socket and log servers that followed the old REST host follow the new one.
        const std::string oldRest = settings.restUrl;
        settings.restUrl = WithoutTrailingSlash(*restUrl);
        // An address counts as following when it equals the one derived from the old host. With
        // REST "A", socket "A/socket.io/" and log "C", a new REST "B/" gives "B" and
        // "B/socket.io/", while the log stays "C".
        if (!socketUrl && settings.socketUrl == oldRest + "/socket.io/")
            settings.socketUrl = settings.restUrl + "/socket.io/";
        if (!logUrl && settings.logUrl == oldRest)
            settings.logUrl = settings.restUrl;
    }
    // Explicit addresses come last and replace whatever was derived above.
    if (socketUrl)
        settings.socketUrl = *socketUrl;
    if (logUrl)
        settings.logUrl = WithoutTrailingSlash(*logUrl);
    current = settings;
    WarnAboutPlainText(settings);
}

void DeploymentSettings::Reset()
{
    // Ends the life of the stored object, so references obtained from Current() must not be used
    // afterwards.
    current.reset();
}

} // namespace pagelift
