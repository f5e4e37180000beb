#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/net/SocketIoValue.h"

#include <memory>
#include <string>

namespace pagelift {

class SocketIoClient;
struct SocketIoError;

// The app's one connection to the room server, for the life of the process:
// the device joins the room of its pack, announces theme changes, hands
// captured textures to the room's big screen, and obeys the room's commands
// (log out, disable, enable, reload the theme, the answer to a hand-over).
// One live controller in the persistent set; a second one destroys itself.
//
// Every emit carries one string argument: the compact JSON text of its
// payload, members in a fixed order, an empty value written as null. The
// device's identity is read from GlobalData at each use. The handshake
// carries the stored token when the room server shares the REST server's
// origin, so the token never reaches another host.
class SocketController : public Component {
public:
    static constexpr const char* TAG = "SocketController";

    SocketController();
    ~SocketController() override;

    static SocketController* Instance() { return instance; }

    // Raised with the seconds until the big screen shows the model (0: at
    // once) when the server answers a hand-over of this device.
    Event<float> OnReceiveTexture;

    void JoinRoom();
    void LeaveRoom();
    void NotifyChangeTheme();
    // `textureToBase64` is the URL the texture was uploaded under;
    // `currentModel` the name of the model it belongs to.
    void SetTexture(const std::string& textureToBase64, const std::string& currentModel);
    // After a fresh login: opens the connection again so that its handshake
    // carries the new token (the room server binds the socket to it).
    void ReopenWithToken();

    // Forwards to the "DisableDevice" handler; subscribed to nothing, it
    // serves to try the disable dialog by hand.
    void TestOnGetNotifiedDisable(const SocketIoArgs& args);

    // The client, for tests that watch the connection.
    SocketIoClient* Client() const { return socket.get(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Emit(const char* event, const std::string& payload);
    void OnError(const SocketIoError& error);
    void OnReconnect();
    void OnGetNotifyChangeTheme(const SocketIoArgs& args);
    void OnLogOut(const SocketIoArgs& args);
    void OnResponseReceiveTexture(const SocketIoArgs& args);
    void OnDisableDevice(const SocketIoArgs& args);
    void OnEnableDevice(const SocketIoArgs& args);

    static inline SocketController* instance = nullptr;
    std::unique_ptr<SocketIoClient> socket;
};

} // namespace pagelift
