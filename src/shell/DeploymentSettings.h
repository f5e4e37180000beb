#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pagelift {

// Where this installation's servers are. Each value comes from, in order of
// precedence: an explicit override (the command line), an environment
// variable, the config file, and the development default (the devserver on
// this machine). The config file is JSON, {"restUrl": ..., "socketUrl": ...,
// "logUrl": ..., "camera": ...}, at $PAGELIFT_CONFIG or <data folder>/pagelift.json.
struct DeploymentSettings {
    std::string restUrl;    // PAGELIFT_REST_URL
    std::string socketUrl;  // PAGELIFT_SOCKET_URL
    std::string logUrl;     // PAGELIFT_LOG_URL
    std::string camera;     // PAGELIFT_CAMERA: the scan scene's camera (CameraChoice)

    static constexpr const char* DefaultRestUrl = "http://127.0.0.1:8080";

    // Reads environment and file; an unreadable file is logged and skipped.
    static DeploymentSettings Load(const std::filesystem::path& dataFolder);

    // The process's settings, loaded on first use; overrides win over both.
    static const DeploymentSettings& Current();
    static void Override(std::optional<std::string> restUrl, std::optional<std::string> socketUrl,
        std::optional<std::string> logUrl);
    static void Reset();
};

} // namespace pagelift
