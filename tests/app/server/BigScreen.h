#pragma once

#include "tests/support/DevServer.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/SocketIoClient.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace pagelift::test {

// The room's big screen, played by a client of our own on the demo room's
// screen key: it joins the room (again after each reconnection), records the
// names the room announces and answers hand-overs with any "Time".
class BigScreen {
public:
    BigScreen(const DevServer& server, MainThreadQueue& queue)
        : client(server.BaseUrl() + "/socket.io/", queue, Options(server))
    {
        auto join = [this] { client.Emit("JoinRoom", { nlohmann::json { { "roomName", room } }.dump() }); };
        client.OnRejoin([join](unsigned) { join(); });
        client.On("NotifyRoom", [this](const SocketIoArgs& args) {
            auto notice = nlohmann::json::parse(args.at(0).AsString());
            announced.push_back(notice["deviceName"].is_string() ? notice["deviceName"].get<std::string>() : "");
        });
        room = server.DemoRoom();
        client.Open();
        join();
    }

    void Answer(const std::string& deviceId, int time)
    {
        client.Emit("ResponseReceiveTexture", { nlohmann::json { { "ToDeviceId", deviceId }, { "Time", time } }.dump() });
    }

    // Names of everyone whose join the room announced, itself included.
    std::vector<std::string> announced;
    SocketIoClient client;

private:
    static SocketIoOptions Options(const DevServer& server)
    {
        SocketIoOptions options;
        options.extraHeaders = { { "X-Screen-Key", server.ScreenKey() } };
        options.reconnectionDelay = std::chrono::milliseconds(100);
        options.reconnectionDelayMax = std::chrono::milliseconds(300);
        return options;
    }

    std::string room;
};

} // namespace pagelift::test
