#pragma once

#include "tests/support/DevServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pagelift::test {

// Plain blocking calls to the devserver for the scan tests' set-up: they
// poll the request on the test's thread, no frames needed.
struct ScanServer {
    struct Login {
        std::string token, deviceId, devicePackId, name;
    };
    // Logs the demo device in and returns its token.
    static std::string LoginDemoDevice(const DevServer& server);
    // The same, with the device's record.
    static Login LoginDemoDeviceRecord(const DevServer& server);
    // Keeps the login in the settings store, as the Login scene does.
    static void StoreLogin(const Login& login);
    // An operator command: POST /admin/<path> with a JSON body.
    static void Admin(const DevServer& server, const std::string& path, const std::string& json = "{}");
    // Makes `path` answer with `mode` ("error": HTTP 500; "slow": as usual)
    // for the next `times` requests, each `delayMs` late.
    static void SetFault(const DevServer& server, const std::string& path, const std::string& mode, int times,
        int delayMs = 0);
    // Has the app's room channel join its room; the flag turns true once the
    // room announces `name`, that is once the server has the device in it
    // and so passes room events on to it.
    static std::shared_ptr<bool> JoinRoom(const std::string& name);
    // The body of a GET, with its status.
    static std::vector<std::uint8_t> Get(const std::string& url, long* status = nullptr);
};

} // namespace pagelift::test
