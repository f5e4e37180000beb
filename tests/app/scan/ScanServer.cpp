/*
 * Sends requests to the devserver and waits for each answer, so a test can prepare accounts,
 * faults and rooms before the app acts. Refused requests are reported through the test framework's
 * checks instead of return values. Logging in only returns the record; storing it is a separate
 * step. Joining a room differs from the rest: it goes through the app's own socket client and
 * answers later, through a shared flag.
 */
#include "tests/app/scan/ScanServer.h"

#include "engine/io/SettingsStore.h"
#include "engine/net/SocketIoClient.h"
#include "engine/net/WebRequest.h"
#include "src/server/SocketController.h"
#include "src/shell/GlobalData.h"

#include "tests/support/SendAndWait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pagelift::test {

// Gives an empty token when the login answer cannot be used, after the failed status has been
// reported.
std::string ScanServer::LoginDemoDevice(const DevServer& server)
{
    return LoginDemoDeviceRecord(server).token;
}

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value.
ScanServer::Login ScanServer::LoginDemoDeviceRecord(const DevServer& server)
{
    WebRequest request(server.BaseUrl() + "/api/auth/logindevice", "POST");
    request.AddField("code", server.DemoCode());
    request.AddField("deviceType", "android");
    SendAndWait(request);
    EXPECT_EQ(request.ResponseCode(), 200) << request.Text();
    // With exceptions switched off, text that is not JSON becomes a discarded value, which is not
    // an object and so leads to the empty record below.
    const auto answer = nlohmann::json::parse(request.Text(), nullptr, false);
    if (!answer.is_object() || !answer.contains("data"))
        return {};
    const auto& device = answer["data"]["device"];
    return { device.value("token", std::string()), device.value("deviceId", std::string()),
        device.value("devicePackId", std::string()), device.value("name", std::string()) };
}

void ScanServer::StoreLogin(const Login& login)
{
    SettingsStore& store = SettingsStore::Shared();
    store.SetString(GlobalData::Pref_UserToken_string, login.token);
    store.SetString(GlobalData::Pref_DeviceId_string, login.deviceId);
    store.SetString(GlobalData::Pref_DevicePackId_string, login.devicePackId);
    store.SetString(GlobalData::Pref_DeviceName_string, login.name);
}

// The path is joined after "/admin/", so it is given without a leading slash. A failed assertion
// leaves only this helper; the calling test goes on unless it checks for fatal failures.
void ScanServer::Admin(const DevServer& server, const std::string& path, const std::string& json)
{
    WebRequest request(server.BaseUrl() + "/admin/" + path, "POST");
    request.SetRequestHeader("X-Admin-Key", server.AdminKey());
    request.SetBody(json, "application/json");
    SendAndWait(request);
    ASSERT_EQ(request.ResponseCode(), 200) << request.Text();
}

void ScanServer::SetFault(const DevServer& server, const std::string& path, const std::string& mode, int times,
    int delayMs)
{
    WebRequest request(server.BaseUrl() + "/admin/faults", "POST");
    request.SetRequestHeader("X-Admin-Key", server.AdminKey());
    // A list of string-led pairs becomes a JSON object, so the call ("slow", 1, 300) sends mode,
    // times and delayMs as its members beside the path.
    request.SetBody(nlohmann::json { { "path", path }, { "mode", mode }, { "times", times }, { "delayMs", delayMs } }.dump(), "application/json");
    SendAndWait(request);
    ASSERT_EQ(request.ResponseCode(), 200) << request.Text();
}

std::shared_ptr<bool> ScanServer::JoinRoom(const std::string& name)
{
    // Shared: the handler stays with the client after the caller has its answer.
    auto joined = std::make_shared<bool>(false);
    // The flag latches: once the name has been announced, later notices for other devices leave it
    // true. A notice without arguments is read as an empty object and one that does not parse is
    // ignored.
    SocketController::Instance()->Client()->On("NotifyRoom", [joined, name](const SocketIoArgs& args) {
        const auto notice = nlohmann::json::parse(args.empty() ? std::string("{}") : args[0].AsString(), nullptr, false);
        *joined = *joined || (notice.is_object() && notice.value("deviceName", "") == name);
    });
    // Joining comes after the handler is registered, so an announcement that arrives quickly is
    // not missed.
    SocketController::Instance()->JoinRoom();
    return joined;
}

// Does not check the status itself, so callers can also fetch things that are expected to fail.
// The bytes are copied out because the request ends with this call.
std::vector<std::uint8_t> ScanServer::Get(const std::string& url, long* status)
{
    WebRequest request(url);
    SendAndWait(request);
    if (status)
        *status = request.ResponseCode();
    return { request.Body().begin(), request.Body().end() };
}

} // namespace pagelift::test
