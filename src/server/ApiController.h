#pragma once

#include "src/server/ServerRecords.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pagelift {

class WebRequest;

// The client of the server's authenticated REST operations: the device's
// current theme, the account content and themes, the token check and the
// device logout. Every operation is a blocking POST from the main thread:
// it returns once the request has ended, with the result decoded or the
// operation's fallback (null, the empty string, false, code 0). Failures are
// reported here (a log line; a dialog where the user must know) and never
// thrown. The bearer token goes only to DomainUrl and is never logged.
class ApiController {
public:
    static constexpr const char* TAG = "ApiController";

    // A token check: code 1 with the device when the token is valid; code 0
    // otherwise, with the device when the server reports it disabled.
    struct TokenCheck {
        int code = 0;
        std::optional<Device> device;
        // The server answered the check and turned the token down (an HTTP
        // 4xx status); otherwise a code 0 only says that no answer was had.
        bool refused = false;
    };

    // How long a request may take. The token check has its own limit for
    // the whole request; the others get `connect` to reach the server and
    // `total` for the whole exchange (the account content can be large on a
    // slow venue network).
    struct Timeouts {
        std::chrono::milliseconds connect { 10000 };
        std::chrono::milliseconds total { 30000 };
        std::chrono::milliseconds checkToken { 20000 };
    };

    static ApiController& Instance();
    // A fresh instance for the next test.
    static void Reset();

    // The device's current theme; null when the server has none or the call failed.
    std::shared_ptr<Theme> GetUserCurrentTheme();
    // True when the server took the theme.
    bool SetUserCurrentTheme(int theme);
    // The account content as the server sent it; empty on failure.
    std::string GetUserContent();
    // Every theme of the account in one page, as the server sent it; empty on failure.
    std::string GetThemesInAccount();
    // `token` goes in the form; the stored token in the header.
    TokenCheck CheckToken(const std::string& token);
    // On success ends the login on this device and returns to Login.
    void LogoutDevice();

    // The account's themes by name, and the account, from an account
    // content text; a content that cannot be read gives an empty map or
    // null, with a log line.
    static std::map<std::string, std::shared_ptr<Theme>> DeserializeContent(const std::string& content);
    static std::shared_ptr<User> DeserializeUser(const std::string& content);

    Timeouts timeouts;

private:
    using Form = std::vector<std::pair<std::string, std::string>>;

    ApiController() = default;

    // Sends a POST of DomainUrl + path and waits until it has ended. On a
    // failed transfer it logs "[HTTP REQUEST ERROR] <label> : <state>", opens
    // the connection-failure dialog after a time-out, and gives none.
    std::unique_ptr<WebRequest> Send(const char* path, const Form& form, const char* label,
        std::chrono::milliseconds total, std::chrono::milliseconds connect);
    // A request that came back 401: the invalid-device dialog. True when it did.
    static bool RefusedDevice(const WebRequest& request);
};

} // namespace pagelift
