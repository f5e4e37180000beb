// Room events whose payload has the wrong form, sent by a bare socket.io
// server exactly as written (the devserver itself never sends them).

#include "tests/app/server/ServerFixture.h"
#include "tests/support/NodeProcess.h"

namespace pagelift::test {
namespace {

// Connects the app's room channel to a bare socket.io server, while REST calls still go to the
// devserver. The tests steer that server over the channel itself: "raw" has it send a given
// packet, "echo" has it answer and "restart" has it restart. What it received is read from the
// lines it prints.
class RoomPayloadTest : public ServerTest {
protected:
    void SetUp() override
    {
        // The port is whatever follows the last space of the line, so "listening on 40123" gives
        // "40123".
        std::string line = bare.WaitForLine("listening on ");
        const std::string url = "http://127.0.0.1:" + line.substr(line.rfind(' ') + 1) + "/socket.io/";
        // The URLs must be replaced before BootWithRoomChannel, which creates the controller and
        // waits for it to connect.
        DeploymentSettings::Override(server.BaseUrl(), url, std::nullopt);
        ConfigScript::Reset();
        // Fixed ids instead of a real login let the tests write payloads out literally. Here "d-1"
        // is this device and "pack-1" its room.
        GlobalData::Instance().StoreLogin({ "d-1", "pack-1", "Hall tablet", "token-1", {}, {} });
        BootWithRoomChannel();
        socket = SocketController::Instance();
        socket->OnReceiveTexture.Add(this, [this](float time) { times.push_back(time); });
        socket->Client()->On("echo", [this](const SocketIoArgs&) { ++echoes; });
    }

    // Has the bare server send `event` with `args` (JSON text of the
    // argument list), then waits until an echo shows it was handled.
    void Receive(const std::string& event, const std::string& args)
    {
        const int before = echoes;
        // The leading 2 marks an event in the socket.io protocol. DisableDevice with 42 becomes
        // 2["DisableDevice",42], and empty args leave the event without an argument: 2["LogOut"].
        const std::string packet = "2[\"" + event + "\"" + (args.empty() ? "" : "," + args) + "]";
        socket->Client()->Emit("raw", { "message", packet });
        // Sent after the raw request on the same connection, so the echo comes back behind the
        // event under test.
        socket->Client()->Emit("echo");
        ASSERT_TRUE(RunUntil([&] { return echoes > before; })) << packet;
    }

    NodeProcess bare { (DevServer::SourceDir() / ".." / "tests" / "engine" / "net" / "socketio" / "socketio-test-server.js").string(), { "--log-args" } };
    SocketController* socket = nullptr;
    std::vector<float> times;
    int echoes = 0;
};

TEST_F(RoomPayloadTest, CommandsOfTheWrongFormAreHandlerFailuresAndChangeNothing)
{
    auto theme = std::make_shared<Theme>();
    GlobalData::Instance().SetCurrentTheme(theme);
    // The events differ in the form they take. LogOut fails on JSON text inside a string, and on
    // an object that spells the member deviceId. GetNotifyChangeTheme fails on a plain object, and
    // on a string that is not JSON or has no DeviceId.
    const std::pair<const char*, const char*> cases[] = {
        { "LogOut", R"("{\"DeviceId\":\"d-1\"}")" },
        { "LogOut", R"({"deviceId":"d-1"})" },
        { "LogOut", "" },
        { "DisableDevice", "42" },
        { "EnableDevice", R"([{"DeviceId":"d-1"}])" },
        { "GetNotifyChangeTheme", R"({"DeviceId":"someone"})" },
        { "GetNotifyChangeTheme", R"("not json")" },
        { "GetNotifyChangeTheme", R"("{\"roomName\":\"pack-1\"}")" },
    };
    for (const auto& [event, args] : cases) {
        // Cleared for each case, so that the failure logged for the case before cannot satisfy the
        // checks.
        log.Clear();
        Receive(event, args);
        EXPECT_TRUE(log.Contains("[SocketController] OnError: Exception in an event handler!")) << event << " " << args;
        EXPECT_TRUE(log.Contains(std::string("\"") + event + "\" handler")) << "then the failure's own text";
        // Several payloads carry this device's own id. A more lenient reading of the first case,
        // for example, would log the device out and empty this key.
        EXPECT_EQ(SettingsStore::Shared().GetString("DeviceId", ""), "d-1") << event << " " << args;
        EXPECT_EQ(GlobalData::Instance().currentTheme, theme) << event << " " << args;
        EXPECT_EQ(ModalManager::Count(), 0) << event << " " << args;
    }
}

TEST_F(RoomPayloadTest, UnreadableHandOverAnswersAreLoggedAndRaiseNothing)
{
    // In order: an object where text is expected, no Time, Time as text, a fractional Time, no
    // ToDeviceId, and text that is not JSON.
    const char* cases[] = {
        R"({"ToDeviceId":"d-1","Time":3})",
        R"("{\"ToDeviceId\":\"d-1\"}")",
        R"("{\"ToDeviceId\":\"d-1\",\"Time\":\"soon\"}")",
        R"("{\"ToDeviceId\":\"d-1\",\"Time\":1.5}")",
        R"("{\"Time\":3}")",
        R"("Time 3")",
    };
    for (const char* args : cases) {
        log.Clear();
        Receive("ResponseReceiveTexture", args);
        EXPECT_TRUE(log.Contains("[SocketController] OnResponseReceiveTexture: ")) << args;
        EXPECT_FALSE(log.Contains("Exception in an event handler!")) << "the handler catches its own failure";
    }
    // A well-formed answer afterwards shows that the handler still works. That times holds 12
    // alone proves that none of the cases above raised the event.
    Receive("ResponseReceiveTexture", R"("{\"ToDeviceId\":\"d-1\",\"Time\":12}")");
    EXPECT_EQ(times, (std::vector<float> { 12.0f }));
}

TEST_F(RoomPayloadTest, TheHandOverAnswerOfAnotherDeviceIsNotReadFurther)
{
    // The test above shows that a Time of "soon" is logged for this device's own id. No error here
    // therefore means the address is compared before Time is read.
    Receive("ResponseReceiveTexture", R"("{\"ToDeviceId\":\"d-2\",\"Time\":\"soon\"}")");
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// What the room server receives: one string argument each, the compact JSON
// text of the payload with its members in a fixed order, unknown values null.
TEST_F(RoomPayloadTest, EmitsCarryTheirPayloadAsCompactJsonTextInOrder)
{
    socket->JoinRoom();
    bare.WaitForLine(R"(event JoinRoom ["{\"roomName\":\"pack-1\",\"deviceName\":\"Hall tablet\"}"])");
    socket->NotifyChangeTheme();
    bare.WaitForLine(R"(event NotifyChangeTheme ["{\"roomName\":\"pack-1\",\"DeviceId\":\"d-1\"}"])");
    // The member called base64 carries the URL just as it was passed in.
    socket->SetTexture("http://host/uploads/a.jpg", "Crab");
    bare.WaitForLine(R"(event SetTexture ["{\"base64\":\"http://host/uploads/a.jpg\",\"fileName\":\"Crab\",)"
                     R"(\"DeviceId\":\"d-1\",\"DeviceName\":\"Hall tablet\",\"roomName\":\"pack-1\"}"])");
    // Once the login is cleared, the pack id and name go out as null and not as empty strings.
    GlobalData::Instance().ResetGlobalData();
    socket->LeaveRoom();
    bare.WaitForLine(R"(event LeaveRoom ["{\"roomName\":null,\"deviceName\":null}"])");
}

TEST_F(RoomPayloadTest, AReconnectionRejoinsOnlyWhileAPackIdIsStored)
{
    // The rejoin runs in a frame, just before the reconnect handlers.
    int reconnects = 0;
    // Waiting for this handler is enough to know that the rejoin decision has been made, since a
    // rejoin is sent just before it.
    socket->Client()->OnReconnect([&](unsigned) { ++reconnects; });
    auto reconnectAfterRestart = [&] {
        const int before = reconnects;
        socket->Client()->Emit("restart", { 100 });
        ASSERT_TRUE(RunUntil([&] { return reconnects > before; }, std::chrono::seconds(15)));
    };
    reconnectAfterRestart();
    bare.WaitForLine(R"(event JoinRoom ["{\"roomName\":\"pack-1\")");

    GlobalData::Instance().ResetGlobalData();
    reconnectAfterRestart();
    // Marks the end of what has to be read. A rejoin would have been sent before this echo, so the
    // loop checks each event line up to it and needs no timeout to prove that something is absent.
    socket->Client()->Emit("echo", { "after" });
    for (std::string line = bare.WaitForLine("event "); line.find("event echo") == std::string::npos;
         line = bare.WaitForLine("event "))
        EXPECT_EQ(line.find("JoinRoom"), std::string::npos) << "no pack id, no join: " << line;
}

} // namespace
} // namespace pagelift::test
