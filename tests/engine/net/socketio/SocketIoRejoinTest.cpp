// What the app's room channel needs of the client beyond the protocol: its
// credential in the handshake on every transport, and its room joined again
// after a reconnection before anything buffered meanwhile goes out.

#include "tests/engine/net/socketio/SocketIoTestServer.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pagelift::test {
namespace {

using namespace std::chrono_literals;

SocketIoOptions Fast(SocketIoTransportChoice transports)
{
    SocketIoOptions options;
    options.transports = transports;
    options.reconnectionDelay = 50ms;
    options.reconnectionDelayMax = 200ms;
    options.connectTimeout = 3s;
    return options;
}

// A handler stays registered for the client's lifetime and runs again on
// every later answer, so it owns what it writes to rather than this call's locals.
std::string HeaderSeen(SocketIoClient& client, MainThreadQueue& queue, const std::string& name)
{
    auto seen = std::make_shared<std::optional<std::string>>();
    client.On("headers", [seen, name](const SocketIoArgs& args) {
        const SocketIoValue* value = args.empty() ? nullptr : args[0].Find(name);
        *seen = value ? value->Text() : std::string();
    });
    client.Emit("headers");
    EXPECT_TRUE(PumpUntil(queue, [&] { return seen->has_value(); }));
    return seen->value_or("");
}

TEST(SocketIoHandshake, ExtraHeadersGoWithEveryTransportAndCanBeReplaced)
{
    SocketIoTestServer server;
    for (auto transports : { SocketIoTransportChoice::Polling, SocketIoTransportChoice::WebSocket,
             SocketIoTransportChoice::PollingThenWebSocket }) {
        MainThreadQueue queue;
        SocketIoOptions options = Fast(transports);
        options.extraHeaders = { { "Authorization", "Bearer first" }, { "X-Bad", "a\r\nInjected: 1" } };
        LogCapture log;
        SocketIoClient client(server.Url(), queue, options);
        client.Open();
        EXPECT_EQ(HeaderSeen(client, queue, "authorization"), "Bearer first") << int(transports);
        EXPECT_EQ(HeaderSeen(client, queue, "injected"), "") << "a header that breaks the block is left out";
        EXPECT_TRUE(log.Contains("handshake header refused"));

        client.Close();
        client.SetExtraHeaders({ { "Authorization", "Bearer second" } });
        client.Open();
        EXPECT_EQ(HeaderSeen(client, queue, "authorization"), "Bearer second") << int(transports);
    }
}

// The server restarts; an emit made while it is away waits in the buffer.
// It is a broadcast to a room, which only reaches this client if the rejoin
// went out first.
class SocketIoRejoin : public ::testing::TestWithParam<SocketIoTransportChoice> { };

TEST_P(SocketIoRejoin, TheRejoinGoesOutBeforeWhatWasBufferedWhileDown)
{
    SocketIoTestServer server;
    MainThreadQueue queue;
    SocketIoClient client(server.Url(), queue, Fast(GetParam()));
    std::vector<std::string> seen;
    int rejoins = 0;
    client.OnRejoin([&](unsigned) {
        ++rejoins;
        client.Emit("join", { "hall" });
    });
    client.OnReconnect([&](unsigned) { seen.push_back("reconnect"); });
    client.On("joined", [&](const SocketIoArgs&) { seen.push_back("joined"); });
    client.On("room", [&](const SocketIoArgs& args) { seen.push_back("room " + args.at(0).Text()); });
    client.On("echo", [&](const SocketIoArgs&) { seen.push_back("echo"); });
    bool connected = false;
    client.OnConnect([&] { connected = true; });
    client.Open();
    ASSERT_TRUE(PumpUntil(queue, [&] { return connected; }));
    client.Emit("join", { "hall" });
    ASSERT_TRUE(PumpUntil(queue, [&] { return seen.size() == 1; }));

    bool dropped = false;
    client.OnDisconnect([&](const std::string&) { dropped = true; });
    client.Emit("restart", { 600 });
    ASSERT_TRUE(PumpUntil(queue, [&] { return dropped; }));
    client.Emit("broadcast", { "hall", "buffered" });
    client.Emit("echo", { "sentinel" });
    ASSERT_TRUE(PumpUntil(queue, [&] { return seen.size() == 5; }, 10s));
    EXPECT_EQ(seen, (std::vector<std::string> { "joined", "reconnect", "joined", "room buffered", "echo" }));
    EXPECT_EQ(rejoins, 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, SocketIoRejoin,
    ::testing::Values(SocketIoTransportChoice::WebSocket, SocketIoTransportChoice::Polling,
        SocketIoTransportChoice::PollingThenWebSocket));

} // namespace
} // namespace pagelift::test
