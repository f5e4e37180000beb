/*
 * Performs the server operations as blocking calls and turns each answer into a plain result. An
 * operation goes through Send, which returns a request that ended or null, then checks the HTTP
 * status, and last decodes the body with ResponseDocuments or passes it on as checked JSON text.
 * The theme and content operations share one 401 path through RefusedDevice, while CheckToken and
 * LogoutDevice judge the status themselves. The Deserialize functions are static and work on text
 * fetched earlier, without any request.
 */
#include "src/server/ApiController.h"

#include "engine/net/WebRequest.h"
#include "src/server/DeviceLogout.h"
#include "src/server/JsonHelper.h"
#include "src/server/ResponseDocuments.h"
#include "src/shell/CheckingNetwork.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <thread>

namespace pagelift {

namespace {

using Log = DebugUtils::LogType;

// The blocking wait looks at the request this often, so a call on a fast
// network costs about the exchange itself rather than a long polling tick.
constexpr std::chrono::milliseconds PollInterval { 1 };

// Holds the single instance. As a function static it is set up on first use, and Reset can empty
// it again.
std::unique_ptr<ApiController>& Slot()
{
    static std::unique_ptr<ApiController> instance;
    return instance;
}

// Meant for a status other than Finished: the default branch would call that one "Error" too.
const char* StateWord(WebRequestStatus status)
{
    switch (status) {
    case WebRequestStatus::Aborted:
        return "Aborted";
    case WebRequestStatus::ConnectionTimedOut:
        return "ConnectionTimedOut";
    case WebRequestStatus::TimedOut:
        return "TimedOut";
    default:
        return "Error";
    }
}

// Any 2xx status or 304 counts: 204 and 304 pass, 302 does not.
bool IsSuccess(long code)
{
    return (code >= 200 && code <= 299) || code == 304;
}

void Notice(const std::string& body)
{
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default), GenericModalContent("Notice", body),
        { ModalButton::Of("Close", ButtonColor::Close) });
}

// A body kept as text for later reading must at least be JSON: anything
// else is a failed fetch, which the caches try again.
std::string JsonText(const WebRequest& request, const char* operation)
{
    if (!JsonHelper::IsValidJson(request.Text())) {
        DebugUtils::PrintLog(ApiController::TAG, operation, "the server's answer is not JSON", Log::Error);
        return {};
    }
    // Copied, because the text belongs to the request, which is destroyed when the calling
    // operation returns.
    return std::string(request.Text());
}

} // namespace

ApiController& ApiController::Instance()
{
    // The constructor is private, so std::make_unique could not call it; the plain new inside the
    // class can.
    if (!Slot())
        Slot().reset(new ApiController());
    return *Slot();
}

// References obtained from Instance() before this are dangling afterwards. The next Instance()
// call starts over with the default timeouts.
void ApiController::Reset()
{
    Slot().reset();
}

// A finished exchange is returned whatever its HTTP status, so a 500 comes back as a request and
// not as null. Callers must test for null first and then look at the code.
std::unique_ptr<WebRequest> ApiController::Send(const char* path, const Form& form, const char* label,
    std::chrono::milliseconds total, std::chrono::milliseconds connect)
{
    auto request = std::make_unique<WebRequest>(ConfigScript::DomainUrl() + path, "POST");
    for (const auto& [name, value] : form)
        request->AddField(name, value);
    // Read anew for each request, so a change of login takes effect with the next call.
    request->SetRequestHeader("Authorization", "Bearer " + GlobalData::Instance().UserToken());
    request->SetTimeout(total);
    request->SetConnectTimeout(connect);
    request->Send();
    // The loop has no limit of its own: it relies on the two timeouts set above to end the
    // request. The calling thread does nothing else meanwhile.
    while (!request->IsDone())
        std::this_thread::sleep_for(PollInterval);

    const WebRequestStatus status = request->Status();
    if (status == WebRequestStatus::Finished)
        return request;
    DebugUtils::PrintLog(TAG, label, std::string("[HTTP REQUEST ERROR] ") + label + " : " + StateWord(status), Log::Error);
    // TimedOut is the one state that opens the dialog; the others, ConnectionTimedOut included,
    // leave just the log line.
    if (status == WebRequestStatus::TimedOut)
        Notice(LocalizationManager::Localize(CheckingNetwork::NoNetworkPhrase));
    return nullptr;
}

// Returns true for a 401 even when no scene loader is there to show the dialog, so the caller
// gives up in both cases.
bool ApiController::RefusedDevice(const WebRequest& request)
{
    if (request.ResponseCode() != 401)
        return false;
    if (LoadingScene::Instance)
        LoadingScene::Instance->DoWhenDeviceIsUnthorized();
    else
        DebugUtils::PrintLog(TAG, "RefusedDevice", "no scene loader is live to report the invalid device", Log::Error);
    return true;
}

std::shared_ptr<Theme> ApiController::GetUserCurrentTheme()
{
    auto request = Send("/api/theme/appgetcurrenttheme", {}, "Get current theme", timeouts.total, timeouts.connect);
    // The order matters. The null test guards the dereference, and RefusedDevice must run before
    // the comparison with 200, or a 401 would return here without its dialog.
    if (!request || RefusedDevice(*request) || request->ResponseCode() != 200)
        return nullptr;
    auto theme = ResponseDocuments::CurrentTheme(request->Text());
    if (!theme) {
        DebugUtils::PrintLog(TAG, "GetUserCurrentTheme", "unreadable answer: " + theme.Error(), Log::Error);
        return nullptr;
    }
    return theme.Value();
}

bool ApiController::SetUserCurrentTheme(int theme)
{
    auto request = Send("/api/theme/appsetcurrenttheme", { { "themeId", std::to_string(theme) } }, "Set current theme",
        timeouts.total, timeouts.connect);
    // The body is not read: a status of 200 alone counts as success.
    if (!request || RefusedDevice(*request) || request->ResponseCode() != 200)
        return false;
    DebugUtils::PrintLog(TAG, "SetUserCurrentTheme", "success");
    return true;
}

std::string ApiController::GetUserContent()
{
    auto request = Send("/api/account/getcontentbyaccountapp", {}, "Get user content", timeouts.total, timeouts.connect);
    if (!request || RefusedDevice(*request) || request->ResponseCode() != 200)
        return {};
    return JsonText(*request, "GetUserContent");
}

std::string ApiController::GetThemesInAccount()
{
    auto request = Send("/api/theme/getthemebycurrentacc", { { "draw", "1" }, { "start", "0" }, { "length", "99999" } },
        "Get themes in account", timeouts.total, timeouts.connect);
    if (!request || RefusedDevice(*request) || request->ResponseCode() != 200)
        return {};
    return JsonText(*request, "GetThemesInAccount");
}

// Does not use RefusedDevice, so a 401 opens no dialog here and is reported through the result. An
// empty result, `{}`, means code 0, no device and not refused: the check brought no usable answer.
// The same limit serves for connecting and for the whole request.
ApiController::TokenCheck ApiController::CheckToken(const std::string& token)
{
    auto request = Send("/api/auth/checktoken", { { "token", token } }, "Check token", timeouts.checkToken, timeouts.checkToken);
    if (!request)
        return {};
    const long code = request->ResponseCode();
    const std::string_view text = request->Text();
    if (code == 200) {
        if (text.empty()) {
            DebugUtils::PrintLog(TAG, "CheckToken", "Server response with success but data is null.", Log::Error);
            Notice("Server response with success but data is null.");
            return {};
        }
        // Two layers come back: the Expected tells whether the text could be read, and the
        // optional inside it whether a device was named. Text that is not JSON becomes a failed
        // Expected, so it takes the same branch as JSON of the wrong shape.
        auto device = JsonHelper::IsValidJson(text) ? ResponseDocuments::CheckTokenDevice(text)
                                                    : plugin::Expected<std::optional<Device>>::Failure("not JSON");
        if (!device) {
            DebugUtils::PrintLog(TAG, "CheckToken", "Server response with success but data is invalid (json is invalid).", Log::Error);
            Notice("Server response with success but data is is invalid (json is invalid).");
            return {};
        }
        if (!device.Value()) {
            DebugUtils::PrintLog(TAG, "CheckToken", "Server response with success but data is null", Log::Error);
            Notice("Server response with success but data is null.");
            return {};
        }
        return { 1, device.Value() };
    }
    // A disabled device: the server refuses the token but names the device.
    if (code == 400 && !text.empty() && JsonHelper::IsValidJson(text)) {
        auto device = ResponseDocuments::CheckTokenDevice(text);
        if (device && device.Value())
            return { 0, device.Value() };
    }
    // A 401 gives refused = true, while a 500 gives false, since a server error says nothing about
    // the token. A 400 whose body names no device also ends here, as refused.
    return { 0, std::nullopt, code >= 400 && code < 500 };
}

void ApiController::LogoutDevice()
{
    // A copy, so it stays valid when Finish resets the global data.
    const std::string deviceId = GlobalData::Instance().DeviceId();
    if (deviceId.empty()) {
        DebugUtils::PrintLog(TAG, "LogoutDevice", "GlobalData.Instance.DeviceId cannot be empty.", Log::Error);
        return;
    }
    auto request = Send("/api/auth/logoutdeviceapp", { { "deviceId", deviceId } }, "Logout device", timeouts.total,
        timeouts.connect);
    if (!request)
        return;
    const long code = request->ResponseCode();
    // Just an exact 200 ends the login here; after any other status the device stays logged in.
    if (code == 200) {
        DeviceLogout::Finish();
        return;
    }
    if (IsSuccess(code))
        DebugUtils::PrintLog(TAG, "LogoutDevice", "Cannot logout - code: " + std::to_string(code) + " - error: " + request->Error());
}

std::map<std::string, std::shared_ptr<Theme>> ApiController::DeserializeContent(const std::string& content)
{
    auto themes = ResponseDocuments::ContentThemes(content);
    if (!themes) {
        DebugUtils::PrintLog(TAG, "DeserializeContent", "unreadable account content: " + themes.Error(), Log::Error);
        return {};
    }
    // Moves the map out of the local result, which is about to be destroyed, to avoid copying it.
    return std::move(themes.Value());
}

std::shared_ptr<User> ApiController::DeserializeUser(const std::string& content)
{
    auto user = ResponseDocuments::ContentUser(content);
    if (!user) {
        DebugUtils::PrintLog(TAG, "DeserializeUser", "unreadable account content: " + user.Error(), Log::Error);
        return nullptr;
    }
    return user.Value();
}

} // namespace pagelift
