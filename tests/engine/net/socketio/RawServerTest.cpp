// The client against a hand-written Engine.IO server that delivers its bytes
// in random small chunks, speaks revision 3 while ignoring the revision asked
// for (as socket.io 2.x servers do), or sends broken frames.

#include "tests/engine/net/socketio/SocketIoTestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace pagelift::test {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kTexts { "a", "Tiếng Việt", "€😀€", std::string(130, 'x'), std::string(70000, 'y'),
    std::string("\0\x1f\"\\", 4) };

// The chunk sizes come from a seed: PAGELIFT_RAW_SEED repeats a failed run,
// else each run takes a fresh one. Every failure names it.
unsigned ChunkSeed()
{
    if (const char* fixed = std::getenv("PAGELIFT_RAW_SEED"))
        return static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    return std::random_device {}();
}

std::vector<std::string> WithSeed(std::vector<std::string> args, unsigned seed)
{
    args.insert(args.end(), { "--seed", std::to_string(seed) });
    return args;
}

class RawServer {
public:
    explicit RawServer(std::vector<std::string> args, unsigned seed = ChunkSeed())
        : trace_(__FILE__, __LINE__, "PAGELIFT_RAW_SEED=" + std::to_string(seed))
        , process_(PAGELIFT_RAW_ENGINEIO_SERVER, WithSeed(std::move(args), seed))
    {
        std::string line = process_.WaitForLine("listening on ");
        url_ = "http://127.0.0.1:" + line.substr(line.rfind(' ') + 1) + "/socket.io/";
    }
    const std::string& Url() const { return url_; }
    NodeProcess& Process() { return process_; }

private:
    testing::ScopedTrace trace_;
    NodeProcess process_;
    std::string url_;
};

struct Client {
    Client(const std::string& url, SocketIoOptions options, const std::vector<std::string>& events = { "n", "bin", "done" })
        : client(url, queue, options)
    {
        record.Attach(client, events);
        client.Open();
    }
    bool WaitDone() { return PumpUntil(queue, [&] { return !record.Args("done").empty(); }, 15s); }

    // The scripted events, in order and intact.
    void ExpectScript() const
    {
        auto texts = record.Args("n");
        auto binaries = record.Args("bin");
        ASSERT_EQ(texts.size(), 48u);
        ASSERT_EQ(binaries.size(), 12u);
        std::size_t t = 0;
        std::size_t b = 0;
        for (int i = 0; i < 60; ++i) {
            SCOPED_TRACE(i);
            if (i % 5 == 4) {
                std::string bytes { static_cast<char>(i), '\0', '\xff', '\n' };
                EXPECT_EQ(binaries[b++], (SocketIoArgs { i, SocketIoValue::Bytes(bytes) }));
            } else {
                EXPECT_EQ(texts[t++], (SocketIoArgs { i, kTexts[static_cast<std::size_t>(i) % kTexts.size()] }));
            }
        }
    }

    MainThreadQueue queue;
    SocketIoClient client;
    SocketIoRecord record;
};

SocketIoOptions Options(EngineIoRevisionChoice revision, SocketIoTransportChoice transports)
{
    SocketIoOptions options;
    options.revision = revision;
    options.transports = transports;
    options.reconnectionDelay = 50ms;
    options.reconnectionDelayMax = 200ms;
    return options;
}

TEST(SocketIoFraming, EventsSurviveDeliveryInRandomChunks)
{
    struct Case {
        const char* name;
        const char* eio;
        EngineIoRevisionChoice revision;
        SocketIoTransportChoice transports;
        int expectRevision;
        bool binaryBodies = false;
    };
    const std::vector<Case> cases {
        { "v4 WebSocket", "4", EngineIoRevisionChoice::Auto, SocketIoTransportChoice::WebSocket, 4 },
        { "v4 polling", "4", EngineIoRevisionChoice::Auto, SocketIoTransportChoice::Polling, 4 },
        { "v3 WebSocket, asked for", "3", EngineIoRevisionChoice::V3, SocketIoTransportChoice::WebSocket, 3 },
        { "v3 polling, asked for", "3", EngineIoRevisionChoice::V3, SocketIoTransportChoice::Polling, 3 },
        // A socket.io 2.x server ignores the revision asked for: found from the
        // polling framing, or from a namespace connect without a session id.
        { "v3 polling, found", "3", EngineIoRevisionChoice::Auto, SocketIoTransportChoice::PollingThenWebSocket, 3 },
        { "v3 WebSocket, found", "3", EngineIoRevisionChoice::Auto, SocketIoTransportChoice::WebSocket, 3 },
        // Binary polling bodies are read by their content type.
        { "v3 polling, binary bodies, found", "3", EngineIoRevisionChoice::Auto, SocketIoTransportChoice::Polling, 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args { "--eio", c.eio };
        if (c.binaryBodies)
            args.push_back("--binary-bodies");
        RawServer server(args);
        Client client(server.Url(), Options(c.revision, c.transports));
        ASSERT_TRUE(client.WaitDone());
        client.ExpectScript();
        EXPECT_EQ(client.client.Revision(), c.expectRevision);
        EXPECT_TRUE(client.record.errors.empty()) << client.record.errors.front().text;
        if (c.expectRevision == 3) {
            // The heartbeat turned round: the client pings, and never pongs.
            server.Process().WaitForLine("client ping", 5s);
        }
    }
}

// A polling body or a WebSocket message that takes longer than the heartbeat
// window to arrive, its bytes coming all the while, is a live link: dropping
// it would lose what it carries.
TEST(SocketIoFraming, AnAnswerSlowerThanTheHeartbeatWindowKeepsTheSession)
{
    for (const auto transports : { SocketIoTransportChoice::Polling, SocketIoTransportChoice::WebSocket }) {
        SCOPED_TRACE(transports == SocketIoTransportChoice::Polling ? "polling" : "WebSocket");
        // 900 kB in pieces of 16 kB, one every 20 ms, against a window of 400 ms.
        RawServer server({ "--eio", "4", "--big-event", "--pace", "20", "--heartbeat", "200" });
        Client client(server.Url(), Options(EngineIoRevisionChoice::V4, transports), { "big", "done" });
        ASSERT_TRUE(client.WaitDone());
        EXPECT_TRUE(client.record.errors.empty()) << client.record.errors.front().text;
        EXPECT_TRUE(client.record.reconnects.empty());
        ASSERT_EQ(client.record.Args("big").size(), 1u);
        EXPECT_EQ(client.record.Args("big")[0], (SocketIoArgs { std::string(900000, 'z') }));
    }
}

TEST(SocketIoFraming, BrokenFramesEndInACleanReconnect)
{
    for (const char* bad : { "utf8", "truncated", "stray-binary" }) {
        SCOPED_TRACE(bad);
        RawServer server({ "--eio", "4", "--bad", bad });
        Client client(server.Url(), Options(EngineIoRevisionChoice::V4, SocketIoTransportChoice::WebSocket));
        ASSERT_TRUE(client.WaitDone());
        ASSERT_FALSE(client.record.errors.empty());
        EXPECT_EQ(client.record.errors[0].kind, SocketIoErrorKind::Internal);
        EXPECT_EQ(client.record.reconnects.size(), 1u);
        client.ExpectScript();
    }
}

} // namespace
} // namespace pagelift::test
