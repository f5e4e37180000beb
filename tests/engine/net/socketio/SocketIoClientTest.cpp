// The client against the real socket.io 4 server over loopback, in both
// Engine.IO revisions and over each transport, with a short heartbeat.

#include "tests/engine/net/socketio/SocketIoTestServer.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificate.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace pagelift::test {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kShortHeartbeat { "--ping-interval", "300", "--ping-timeout", "200" };

std::vector<std::string> ServerArgs(std::vector<std::string> extra)
{
    auto args = kShortHeartbeat;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

SocketIoOptions FastOptions(EngineIoRevisionChoice revision = EngineIoRevisionChoice::Auto,
    SocketIoTransportChoice transports = SocketIoTransportChoice::PollingThenWebSocket)
{
    SocketIoOptions options;
    options.revision = revision;
    options.transports = transports;
    options.reconnectionDelay = 50ms;
    options.reconnectionDelayMax = 300ms;
    options.connectTimeout = 3s;
    return options;
}

// One value of every kind a Socket.IO argument can be.
SocketIoArgs EveryKind()
{
    return {
        nullptr, true, false, 42, std::int64_t(-9007199254740991), 2.5, "text", "Tiếng Việt có dấu",
        R"({"roomName":"r","deviceName":null})",
        SocketIoValue::Array { 1, "two", SocketIoValue::Array {}, nullptr },
        SocketIoValue::Object { { "DeviceId", "d-1" }, { "Time", 12 }, { "nested", SocketIoValue::Object { { "ok", true } } } },
        SocketIoValue::Bytes(std::string("\x00\x01\xff\x7f", 4)),
    };
}

class Connected {
public:
    Connected(const std::string& url, SocketIoOptions options, std::vector<std::string> events = { "echo" })
        : client(url, queue, options)
    {
        record.Attach(client, events);
        client.Open();
    }

    bool WaitConnected() { return PumpUntil(queue, [&] { return record.connects > 0; }); }
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) { return PumpUntil(queue, done, timeout); }

    bool EchoRoundTrip(const SocketIoArgs& args)
    {
        std::size_t before = record.Args("echo").size();
        client.Emit("echo", args);
        if (!WaitFor([&] { return record.Args("echo").size() > before; }))
            return false;
        return record.Args("echo").back() == args;
    }

    MainThreadQueue queue;
    SocketIoClient client;
    SocketIoRecord record;
};

struct ClientSetup {
    const char* name;
    std::vector<std::string> server;
    EngineIoRevisionChoice revision;
    SocketIoTransportChoice transports;
    int expectRevision;
    bool expectWebSocket;
};

class EverySetup : public testing::TestWithParam<ClientSetup> {};

// Connect, and every kind of argument out and back through the server's echo,
// in each revision over each transport, the upgrade included.
TEST_P(EverySetup, ConnectsAndRoundTripsEveryArgumentKind)
{
    const ClientSetup& setup = GetParam();
    SocketIoTestServer server(ServerArgs(setup.server));
    Connected c(server.Url(), FastOptions(setup.revision, setup.transports));
    ASSERT_TRUE(c.WaitConnected());
    if (setup.expectWebSocket) {
        ASSERT_TRUE(c.WaitFor([&] { return c.client.OnWebSocket(); }));
    }
    EXPECT_TRUE(c.client.IsConnected());
    EXPECT_EQ(c.client.Revision(), setup.expectRevision);
    EXPECT_EQ(c.client.OnWebSocket(), setup.expectWebSocket);

    EXPECT_TRUE(c.EchoRoundTrip(EveryKind()));
    EXPECT_TRUE(c.EchoRoundTrip({}));
    EXPECT_TRUE(c.EchoRoundTrip({ std::string(200000, 'x') }));
    // Several heartbeats pass without a drop.
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(c.EchoRoundTrip({ "still there" }));
    c.queue.Drain();
    EXPECT_TRUE(c.record.disconnects.empty());
    EXPECT_TRUE(c.record.errors.empty()) << c.record.errors.front().text;
}

using Revision = EngineIoRevisionChoice;
using Transports = SocketIoTransportChoice;

INSTANTIATE_TEST_SUITE_P(SocketIoClient, EverySetup,
    testing::Values(
        ClientSetup { "AutoUpgrades", {}, Revision::Auto, Transports::PollingThenWebSocket, 4, true },
        ClientSetup { "V4WebSocket", {}, Revision::V4, Transports::WebSocket, 4, true },
        ClientSetup { "V4Polling", {}, Revision::V4, Transports::Polling, 4, false },
        ClientSetup { "V4PollingOnlyServer", { "--transports", "polling" }, Revision::Auto, Transports::PollingThenWebSocket, 4, false },
        ClientSetup { "V4WebSocketOnlyServer", { "--transports", "websocket" }, Revision::Auto, Transports::PollingThenWebSocket, 4, true },
        ClientSetup { "V3Upgrades", { "--eio3" }, Revision::V3, Transports::PollingThenWebSocket, 3, true },
        ClientSetup { "V3WebSocket", { "--eio3" }, Revision::V3, Transports::WebSocket, 3, true },
        ClientSetup { "V3Polling", { "--eio3" }, Revision::V3, Transports::Polling, 3, false }),
    [](const testing::TestParamInfo<ClientSetup>& info) { return std::string(info.param.name); });

TEST(SocketIoClient, RoomBroadcastReachesOnlyTheRoom)
{
    SocketIoTestServer server(kShortHeartbeat);
    Connected inside(server.Url(), FastOptions(), { "joined", "room" });
    Connected outside(server.Url(), FastOptions(), { "joined", "room" });
    ASSERT_TRUE(inside.WaitConnected());
    ASSERT_TRUE(outside.WaitConnected());
    inside.client.Emit("join", { "pack-7" });
    outside.client.Emit("join", { "pack-8" });
    ASSERT_TRUE(inside.WaitFor([&] { return !inside.record.Args("joined").empty(); }));
    ASSERT_TRUE(outside.WaitFor([&] { return !outside.record.Args("joined").empty(); }));

    outside.client.Emit("broadcast", { "pack-7", R"({"base64":"http://x/t.jpg","fileName":"Fish"})" });
    ASSERT_TRUE(inside.WaitFor([&] { return !inside.record.Args("room").empty(); }));
    EXPECT_EQ(inside.record.Args("room")[0], (SocketIoArgs { R"({"base64":"http://x/t.jpg","fileName":"Fish"})" }));
    // A sentinel into the outsider's own room, sent once the first broadcast
    // was delivered: the server sends to one client in order, so anything the
    // first broadcast sent the outsider arrives before the sentinel does.
    inside.client.Emit("broadcast", { "pack-8", "sentinel" });
    ASSERT_TRUE(outside.WaitFor([&] { return !outside.record.Args("room").empty(); }));
    EXPECT_EQ(outside.record.Args("room"), (std::vector<SocketIoArgs> { { "sentinel" } }));
}

// The server's own disconnect and a restart of the server both end in a
// reconnection, announced as such; emits made while the link is down go out
// after it, in order.
TEST(SocketIoClient, ReconnectsAfterServerDisconnectAndRestart)
{
    SocketIoTestServer server(kShortHeartbeat);
    Connected c(server.Url(), FastOptions());
    ASSERT_TRUE(c.WaitConnected());

    c.client.Emit("kick");
    ASSERT_TRUE(c.WaitFor([&] { return c.record.reconnects.size() == 1; }));
    EXPECT_EQ(c.record.disconnects, (std::vector<std::string> { "io server disconnect" }));
    EXPECT_EQ(c.record.connects, 2);

    c.client.Emit("restart", { 700 });
    ASSERT_TRUE(c.WaitFor([&] { return c.record.disconnects.size() == 2; }));
    EXPECT_FALSE(c.client.IsConnected());
    c.client.Emit("echo", { "while down 1" });
    c.client.Emit("echo", { "while down 2" });
    ASSERT_TRUE(c.WaitFor([&] { return c.record.Args("echo").size() == 2; }));
    EXPECT_EQ(c.record.reconnects.size(), 2u);
    EXPECT_GE(c.record.reconnects.back(), 1u);
    EXPECT_EQ(c.record.Args("echo"), (std::vector<SocketIoArgs> { { "while down 1" }, { "while down 2" } }));
}

// A socket.io 2.x server (Engine.IO revision 3), the revision left for the
// client to find, in every transport setting: one server-side socket per
// session (over a WebSocket both revisions look alike, and a stray join makes
// a 2.x server open a second socket), its greeting once, binary from the
// server over polling, and a quiet heartbeat.
TEST(SocketIoClient, FindsTheRevisionOfASocketIo2ServerInEveryTransportSetting)
{
    for (auto transports : { Transports::PollingThenWebSocket, Transports::WebSocket, Transports::Polling }) {
        SCOPED_TRACE(static_cast<int>(transports));
        SocketIoTestServer server(ServerArgs({ "--v2" }));
        Connected c(server.Url(), FastOptions(Revision::Auto, transports), { "welcome", "count", "binary" });
        ASSERT_TRUE(c.WaitConnected());
        EXPECT_EQ(c.client.Revision(), 3);
        c.client.Emit("binary");
        ASSERT_TRUE(c.WaitFor([&] { return !c.record.Args("binary").empty(); }));
        EXPECT_EQ(c.record.Args("binary")[0], (SocketIoArgs { SocketIoValue::Bytes(std::string("\x01\x02\x03\xff", 4)) }));
        std::this_thread::sleep_for(1000ms);
        c.client.Emit("count");
        ASSERT_TRUE(c.WaitFor([&] { return !c.record.Args("count").empty(); }));
        EXPECT_EQ(c.record.Args("count")[0], (SocketIoArgs { 1 }));
        EXPECT_EQ(c.record.Args("welcome").size(), 1u);
        EXPECT_TRUE(c.record.disconnects.empty());
        EXPECT_TRUE(c.record.errors.empty()) << c.record.errors.front().text;
    }
}

// What the client learned of a 2.x server outlives the refused retries of a
// restart: the new session again holds one server-side socket.
TEST(SocketIoClient, ARestartOfASocketIo2ServerKeepsTheLearnedRevision)
{
    SocketIoTestServer server(ServerArgs({ "--v2" }));
    Connected c(server.Url(), FastOptions(Revision::Auto, Transports::WebSocket), { "welcome", "count" });
    ASSERT_TRUE(c.WaitConnected());
    c.client.Emit("restart", { 700 });
    ASSERT_TRUE(c.WaitFor([&] { return c.record.reconnects.size() == 1; }));
    EXPECT_GE(c.record.reconnects[0], 2u) << "the restart should have refused some retries";
    c.client.Emit("count");
    ASSERT_TRUE(c.WaitFor([&] { return !c.record.Args("count").empty(); }));
    EXPECT_EQ(c.record.Args("count")[0], (SocketIoArgs { 1 }));
    EXPECT_EQ(c.record.Args("welcome").size(), 2u);
}

// A server that stops answering (frozen) is found dead by the heartbeat, in
// both revisions, and the client comes back once it answers again.
TEST(SocketIoClient, PingTimeoutWhenTheServerStopsAnswering)
{
    for (auto revision : { Revision::V4, Revision::V3 }) {
        SCOPED_TRACE(static_cast<int>(revision));
        SocketIoTestServer server(ServerArgs({ "--eio3" }));
        Connected c(server.Url(), FastOptions(revision, Transports::WebSocket));
        ASSERT_TRUE(c.WaitConnected());
        server.Process().Signal(SIGSTOP);
        bool noticed = c.WaitFor([&] { return !c.record.disconnects.empty(); }, 3s);
        server.Process().Signal(SIGCONT);
        ASSERT_TRUE(noticed);
        EXPECT_EQ(c.record.disconnects[0], "ping timeout");
        ASSERT_FALSE(c.record.errors.empty());
        EXPECT_EQ(c.record.errors[0].kind, SocketIoErrorKind::Internal);
        ASSERT_TRUE(c.WaitFor([&] { return !c.record.reconnects.empty(); }));
        EXPECT_TRUE(c.EchoRoundTrip({ "back" }));
    }
}

// Bad input from the server: an error, a clean reconnect, and a client that
// works afterwards.
TEST(SocketIoClient, BadInputFromTheServerEndsInACleanReconnect)
{
    struct Case {
        const char* name;
        std::string event;
        SocketIoArgs args;
    };
    const std::vector<Case> cases {
        { "malformed packet", "raw", { "message", "2abc" } },
        { "event with a reserved name", "raw", { "message", R"(2["connect"])" } },
        { "unknown packet type", "raw", { "message", "9" } },
        { "placeholder outside the attachments", "raw", { "message", R"(51-["a",{"_placeholder":true,"num":3}])" } },
        { "heartbeat in the wrong direction", "raw", { "pong", "" } },
        { "message over maxPayload", "big", { 1500000 } },
    };
    SocketIoTestServer server(kShortHeartbeat);
    Connected c(server.Url(), FastOptions(Revision::V4, Transports::WebSocket));
    ASSERT_TRUE(c.WaitConnected());
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        std::size_t errors = c.record.errors.size();
        std::size_t reconnects = c.record.reconnects.size();
        c.client.Emit(bad.event, bad.args);
        ASSERT_TRUE(c.WaitFor([&] { return c.record.reconnects.size() > reconnects; }));
        ASSERT_GT(c.record.errors.size(), errors);
        EXPECT_EQ(c.record.errors[errors].kind, SocketIoErrorKind::Internal);
        EXPECT_TRUE(c.EchoRoundTrip({ "after" }));
    }
}

TEST(SocketIoClient, EmitOverTheServersLimitIsRefusedAlone)
{
    SocketIoTestServer server(ServerArgs({ "--max-payload", "10000" }));
    Connected c(server.Url(), FastOptions());
    ASSERT_TRUE(c.WaitConnected());
    c.client.Emit("echo", { std::string(20000, 'x') });
    ASSERT_TRUE(c.WaitFor([&] { return !c.record.errors.empty(); }));
    EXPECT_NE(c.record.errors[0].text.find("over the server's limit"), std::string::npos);
    EXPECT_TRUE(c.EchoRoundTrip({ std::string(5000, 'y') }));
    EXPECT_TRUE(c.record.disconnects.empty());
}

TEST(SocketIoClient, AThrowingHandlerIsReportedAndTheOthersStillRun)
{
    SocketIoTestServer server(kShortHeartbeat);
    Connected c(server.Url(), FastOptions(), {});
    int after = 0;
    c.client.On("echo", [](const SocketIoArgs&) { throw std::runtime_error("no DeviceId"); });
    c.client.On("echo", [&](const SocketIoArgs&) { ++after; });
    ASSERT_TRUE(c.WaitConnected());
    c.client.Emit("echo", { "x" });
    ASSERT_TRUE(c.WaitFor([&] { return after == 1; }));
    ASSERT_EQ(c.record.errors.size(), 1u);
    EXPECT_EQ(c.record.errors[0].kind, SocketIoErrorKind::HandlerFailure);
    EXPECT_NE(c.record.errors[0].text.find("no DeviceId"), std::string::npos);
    EXPECT_TRUE(c.client.IsConnected());
}

// A handler may destroy the client that called it (a scene object going
// away); the handlers after it are not called.
TEST(SocketIoClient, AHandlerMayDestroyItsClient)
{
    SocketIoTestServer server(kShortHeartbeat);
    MainThreadQueue queue;
    auto client = std::make_unique<SocketIoClient>(server.Url(), queue, FastOptions());
    int later = 0;
    client->OnConnect([&] { client->Emit("echo", { "bye" }); });
    client->On("echo", [&](const SocketIoArgs&) { client.reset(); });
    client->On("echo", [&](const SocketIoArgs&) { ++later; });
    client->Open();
    ASSERT_TRUE(PumpUntil(queue, [&] { return client == nullptr; }));
    // The destructor has joined the network thread: nothing can be posted
    // after this drain.
    queue.Drain();
    EXPECT_EQ(later, 0);
}

// With nobody listening the client keeps trying, with errors, and without
// piling up work; closing and destroying it returns at once even while a
// connection attempt hangs on a frozen server.
TEST(SocketIoClient, KeepsRetryingAndShutsDownPromptly)
{
    SocketIoTestServer frozen(kShortHeartbeat);
    std::string url = frozen.Url();
    frozen.Process().Stop();
    {
        Connected c(url, FastOptions());
        ASSERT_TRUE(c.WaitFor([&] { return c.record.errors.size() >= 3; }));
        EXPECT_EQ(c.record.connects, 0);
        c.client.Emit("echo", { "kept" });
    }

    SocketIoTestServer server(kShortHeartbeat);
    auto c = std::make_unique<Connected>(server.Url(), FastOptions());
    ASSERT_TRUE(c->WaitConnected());
    server.Process().Signal(SIGSTOP);
    c->client.Emit("echo", { "into a frozen server" });
    auto start = std::chrono::steady_clock::now();
    c.reset();
    auto took = std::chrono::steady_clock::now() - start;
    server.Process().Signal(SIGCONT);
    EXPECT_LT(took, 1s);
}

std::string SecureUrl(const SocketIoTestServer& server)
{
    return "https://" + server.Url().substr(std::string("http://").size());
}

// Certificates are always verified: one that no trusted authority vouches for,
// or one for another host, is refused over both transports. Trusted, the same
// server works over https and wss.
TEST(SocketIoClient, VerifiesTheServersCertificate)
{
    struct Case {
        const char* name;
        const char* san;
        bool trusted;
        bool connects;
    };
    const std::vector<Case> cases {
        { "untrusted", "IP:127.0.0.1", false, false },
        { "another host", "DNS:example.org", true, false },
        { "trusted", "IP:127.0.0.1", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(WriteSelfSignedCertificate(dir.Path(), c.san));
        SocketIoTestServer server(ServerArgs({ "--tls", (dir.Path() / "key.pem").string(), (dir.Path() / "cert.pem").string() }));
        for (auto transports : { Transports::Polling, Transports::WebSocket, Transports::PollingThenWebSocket }) {
            auto options = FastOptions(Revision::V4, transports);
            if (c.trusted)
                options.extraCaFile = (dir.Path() / "cert.pem").string();
            Connected client(SecureUrl(server), options);
            if (c.connects) {
                ASSERT_TRUE(client.WaitConnected());
                EXPECT_TRUE(client.EchoRoundTrip({ "over TLS" }));
                continue;
            }
            ASSERT_TRUE(client.WaitFor([&] { return client.record.errors.size() >= 2; }));
            EXPECT_EQ(client.record.connects, 0);
            EXPECT_NE(client.record.errors[0].text.find("certificate verify failed"), std::string::npos) << client.record.errors[0].text;
        }
    }
}

} // namespace
} // namespace pagelift::test
