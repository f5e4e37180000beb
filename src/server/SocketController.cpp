/*
 * Holds the device's connection to the room server and turns room events into actions in the app.
 * Start creates the client with the handshake headers, registers the handlers and only then opens
 * it. The event handlers compare a device id in the payload with this device's own before they
 * act, and throw on a malformed payload unless they catch that themselves. Outgoing messages are
 * built as JSON text from GlobalData and leave through Emit. After a login, ReopenWithToken must
 * run before JoinRoom so that the new token is in the handshake.
 */
#include "src/server/SocketController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/SocketIoClient.h"
#include "engine/net/SocketIoUrl.h"
#include "src/server/DeviceLogout.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/SceneRouter.h"
#include "src/ui/ModalManager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace pagelift {

namespace {

using Json = nlohmann::ordered_json;
using Log = DebugUtils::LogType;

// An identity value the device does not have yet is sent as null.
Json Value(const std::string& text)
{
    // The key is still sent, with null as its value, so the message keeps the same members whether
    // or not the device has logged in.
    return text.empty() ? Json(nullptr) : Json(text);
}

// Throws when there is nothing to return, so callers need no null test. The reference leads into
// args and is valid only as long as they are.
const SocketIoValue& FirstArgument(const SocketIoArgs& args)
{
    if (args.empty())
        throw std::invalid_argument("the event has no argument");
    return args.front();
}

// Room commands come as objects, decoded by the client.
std::string DeviceIdOfObject(const SocketIoArgs& args)
{
    const SocketIoValue& payload = FirstArgument(args);
    if (!payload.IsObject())
        throw std::invalid_argument("the payload is not an object");
    return payload.At("DeviceId").Text();
}

// Room notices come as a string holding the JSON text of an object.
SocketIoValue ObjectOfJsonText(const SocketIoArgs& args)
{
    const SocketIoValue& payload = FirstArgument(args);
    if (!payload.IsString())
        throw std::invalid_argument("the payload is not a string of JSON text");
    auto parsed = SocketIoValue::FromJson(payload.AsString());
    if (!parsed || !parsed->IsObject())
        throw std::invalid_argument("the payload's text is not a JSON object");
    // Moves the value out of the local result, which spares a copy of the whole payload.
    return std::move(*parsed);
}

int32_t WholeNumber(const SocketIoValue& value, const char* name)
{
    const double number = value.AsNumber();
    // NaN fails the comparison with its floor and infinity fails the range, so the cast below only
    // sees values that fit: 5.0 passes, 5.5 and 2147483648 throw.
    if (!value.IsNumber() || number != std::floor(number) || number < std::numeric_limits<int32_t>::min()
        || number > std::numeric_limits<int32_t>::max())
        throw std::invalid_argument(std::string("\"") + name + "\" is not a 32-bit whole number");
    return static_cast<int32_t>(number);
}

std::string Origin(const SocketIoUrl& url)
{
    // The default port is filled in so that equal origins compare equal: a secure URL for host h
    // gives "s:h:443" with or without its port written out.
    std::string port = url.port.empty() ? (url.secure ? "443" : "80") : url.port;
    return (url.secure ? "s:" : ":") + url.host + ":" + port;
}

// The token is the REST server's credential: it goes with the handshake only
// to a room server on the same origin.
bool SharesRestOrigin(const std::string& socketUrl)
{
    auto socket = SocketIoUrl::Parse(socketUrl);
    auto rest = SocketIoUrl::Parse(ConfigScript::DomainUrl());
    // A URL that cannot be parsed shares no origin, so the token is held back in that case too.
    return socket && rest && Origin(*socket) == Origin(*rest);
}

std::vector<std::pair<std::string, std::string>> HandshakeHeaders()
{
    const std::string token = GlobalData::Instance().StoredUserToken();
    // No header at all is sent then, instead of a "Bearer " with nothing behind it.
    if (token.empty())
        return {};
    if (!SharesRestOrigin(ConfigScript::SocketUrl())) {
        DebugUtils::PrintLog(SocketController::TAG, "HandshakeHeaders",
            "the room server is not on the REST server's origin: the handshake goes without the token", Log::Warning);
        return {};
    }
    return { { "Authorization", "Bearer " + token } };
}

} // namespace

SocketController::SocketController() = default;
// Defined here, where the full type of SocketIoClient is included, because destroying the owned
// client needs it.
SocketController::~SocketController() = default;

void SocketController::Awake()
{
    if (instance && instance != this) {
        GameObject::Destroy(&GetGameObject());
        return;
    }
    instance = this;
    GameObject::DontDestroyOnLoad(&GetGameObject());
}

void SocketController::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void SocketController::Start()
{
    // A duplicate that Awake has given up for destruction may still reach Start; without this test
    // it would open a second connection.
    if (instance != this)
        return;
    SocketIoOptions options;
    // The token is read once, at this moment. A login that happens later reaches the handshake
    // only through ReopenWithToken.
    options.extraHeaders = HandshakeHeaders();
    socket = std::make_unique<SocketIoClient>(ConfigScript::SocketUrl(), Engine::Current().Queue(), std::move(options));
    // Handlers are in place before the connection opens, so no early event finds them missing.
    Subscribe();
    socket->Open();
}

void SocketController::Subscribe()
{
    // The callbacks hold a bare this, so the client must not outlive the controller, which is why
    // the controller owns it.
    socket->OnError([this](const SocketIoError& error) { OnError(error); });
    socket->OnConnect([] { DebugUtils::PrintLog(TAG, "OnConnect", "connected"); });
    // The join after a reconnection goes out before anything buffered while
    // the connection was down: the server refuses room events from a socket
    // outside the room.
    socket->OnRejoin([this](unsigned) { OnReconnect(); });
    // Binds an event name to a member function. Both are captured by value, because the lambda
    // runs long after Subscribe has returned.
    auto on = [this](const char* event, void (SocketController::*handler)(const SocketIoArgs&)) {
        socket->On(event, [this, handler](const SocketIoArgs& args) { (this->*handler)(args); });
    };
    // Gives an event a handler that does nothing, which marks it as known but without effect on
    // this device.
    auto ignore = [this](const char* event) { socket->On(event, [](const SocketIoArgs&) { }); };
    ignore("NotifyRoom");
    on("GetNotifyChangeTheme", &SocketController::OnGetNotifyChangeTheme);
    ignore("GetTexture");
    on("LogOut", &SocketController::OnLogOut);
    on("ResponseReceiveTexture", &SocketController::OnResponseReceiveTexture);
    on("DisableDevice", &SocketController::OnDisableDevice);
    on("EnableDevice", &SocketController::OnEnableDevice);
}

void SocketController::ReopenWithToken()
{
    // Before Start there is no client to reopen, and Start will read the stored token itself.
    if (!socket)
        return;
    socket->Close();
    // Headers belong to the handshake, so they are replaced between closing and opening; an open
    // connection would go on with the old ones.
    socket->SetExtraHeaders(HandshakeHeaders());
    socket->Open();
}

void SocketController::Emit(const char* event, const std::string& payload)
{
    if (!socket) {
        DebugUtils::PrintLog(TAG, event, "the connection has not been made yet; nothing is sent", Log::Warning);
        return;
    }
    // The payload travels as one string argument holding JSON text, not as a JSON object.
    socket->Emit(event, { SocketIoValue(payload) });
}

void SocketController::JoinRoom()
{
    GlobalData& global = GlobalData::Instance();
    // ordered_json keeps the members as written: with pack id "p1" and no name yet the text is
    // {"roomName":"p1","deviceName":null}.
    Json payload { { "roomName", Value(global.DevicePackId()) }, { "deviceName", Value(global.DeviceName()) } };
    Emit("JoinRoom", payload.dump());
}

void SocketController::LeaveRoom()
{
    GlobalData& global = GlobalData::Instance();
    // The room is named from the current identity, so this has to be called before that identity
    // is cleared, or the name goes out as null.
    Json payload { { "roomName", Value(global.DevicePackId()) }, { "deviceName", Value(global.DeviceName()) } };
    Emit("LeaveRoom", payload.dump());
}

void SocketController::NotifyChangeTheme()
{
    GlobalData& global = GlobalData::Instance();
    // The sender's id goes along because OnGetNotifyChangeTheme uses the same key to recognise a
    // device's own notice.
    Json payload { { "roomName", Value(global.DevicePackId()) }, { "DeviceId", Value(global.DeviceId()) } };
    Emit("NotifyChangeTheme", payload.dump());
}

void SocketController::SetTexture(const std::string& textureToBase64, const std::string& currentModel)
{
    GlobalData& global = GlobalData::Instance();
    // An empty image or model name is sent as null as well, since both pass through Value.
    Json payload {
        { "base64", Value(textureToBase64) },
        { "fileName", Value(currentModel) },
        { "DeviceId", Value(global.DeviceId()) },
        { "DeviceName", Value(global.DeviceName()) },
        { "roomName", Value(global.DevicePackId()) },
    };
    Emit("SetTexture", payload.dump());
}

void SocketController::OnError(const SocketIoError& error)
{
    // Kinds other than the two named here are reported as server errors.
    const char* what = error.kind == SocketIoErrorKind::Internal ? "Internal error!"
        : error.kind == SocketIoErrorKind::HandlerFailure        ? "Exception in an event handler!"
                                                                 : "Server error!";
    DebugUtils::PrintLog(TAG, "OnError", what, Log::Error);
    DebugUtils::PrintLog(TAG, "OnError", error.text, Log::Error);
}

void SocketController::OnReconnect()
{
    // A device that has not logged in has no pack id, and so no room to join again.
    if (!GlobalData::Instance().DevicePackId().empty())
        JoinRoom();
}

void SocketController::OnGetNotifyChangeTheme(const SocketIoArgs& args)
{
    const std::string sender = ObjectOfJsonText(args).At("DeviceId").Text();
    // A notice with this device's own id reports its own change, which must not throw away the
    // theme it has just chosen.
    if (sender == GlobalData::Instance().DeviceId())
        return;
    // The theme is cleared before the menu loads, so the menu does not start with the outdated
    // one.
    GlobalData::Instance().SetCurrentTheme(nullptr);
    SceneRouter::Load(SceneNameEnum::Name(SceneName::Menu));
}

void SocketController::OnLogOut(const SocketIoArgs& args)
{
    // A command meant for another device is ignored without a log entry.
    if (DeviceIdOfObject(args) == GlobalData::Instance().DeviceId())
        DeviceLogout::Finish();
}

void SocketController::OnResponseReceiveTexture(const SocketIoArgs& args)
{
    int32_t time = 0;
    try {
        SocketIoValue answer = ObjectOfJsonText(args);
        // An answer for another device is no error: it is left before "Time" is looked at, so a
        // bad value there is not reported.
        if (answer.At("ToDeviceId").Text() != GlobalData::Instance().DeviceId())
            return;
        time = WholeNumber(answer.At("Time"), "Time");
    } catch (const std::exception& failure) {
        DebugUtils::PrintLog(TAG, "OnResponseReceiveTexture", std::string("[SocketController] OnResponseReceiveTexture: ") + failure.what(),
            Log::Error);
        return;
    }
    // Called outside the try, so that its own failures are not logged as a bad payload. The float
    // holds whole numbers exactly up to 16777216; larger ones may be rounded.
    OnReceiveTexture(static_cast<float>(time));
}

void SocketController::OnDisableDevice(const SocketIoArgs& args)
{
    if (DeviceIdOfObject(args) != GlobalData::Instance().DeviceId())
        return;
    if (LoadingScene::Instance)
        LoadingScene::Instance->DoDisableDevice();
}

void SocketController::OnEnableDevice(const SocketIoArgs& args)
{
    // No handle to a particular dialog is kept here, so removal goes by type and is not limited to
    // what OnDisableDevice brought up.
    if (DeviceIdOfObject(args) == GlobalData::Instance().DeviceId())
        ModalManager::RemoveAll<Modal>(true);
}

// Follows the path of a received "DisableDevice", id comparison included, so the arguments must
// carry this device's id to have an effect.
void SocketController::TestOnGetNotifiedDisable(const SocketIoArgs& args)
{
    OnDisableDevice(args);
}

} // namespace pagelift
