/*
 * Pins down the arithmetic of reconnect delays and the parsing of Socket.IO addresses, without a
 * network. Next() steps through the attempts until Reset(), while Delay() takes the attempt and
 * the random number as arguments, which makes jitter repeatable. Parsed addresses are compared
 * part by part, then used to build a request target and Host header.
 */
#include "engine/net/Backoff.h"
#include "engine/net/SocketIoUrl.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

using std::chrono::milliseconds;

TEST(Backoff, DoublesUpToTheCapWithoutJitter)
{
    Backoff backoff(milliseconds(1000), milliseconds(5000), 0.0);
    std::vector<long long> delays;
    for (int i = 0; i < 6; ++i)
        delays.push_back(backoff.Next().count());
    // 1000 doubles to 2000 and 4000; 8000 would pass the cap, so it stays at 5000.
    EXPECT_EQ(delays, (std::vector<long long> { 1000, 2000, 4000, 5000, 5000, 5000 }));
    backoff.Reset();
    EXPECT_EQ(backoff.Next().count(), 1000);
}

TEST(Backoff, JitterStaysWithinItsShareAndTheCap)
{
    Backoff backoff(milliseconds(1000), milliseconds(5000), 0.5);
    for (double random : { 0.0, 0.05, 0.15, 0.5, 0.95, 0.999 }) {
        SCOPED_TRACE(random);
        auto first = backoff.Delay(0, random).count();
        EXPECT_GE(first, 500);
        EXPECT_LE(first, 1500);
        auto second = backoff.Delay(1, random).count();
        EXPECT_GE(second, 1000);
        EXPECT_LE(second, 3000);
    }
    // Odd tenths lengthen, even ones shorten, as in the reference client.
    EXPECT_EQ(backoff.Delay(0, 0.15).count(), 1075);
    // 0.15 moves the delay by 0.15 * 0.5 * 1000 = 75 ms, up because its tenth is 1; 0.25 moves it
    // by 125 ms, down because its tenth is 2.
    EXPECT_EQ(backoff.Delay(0, 0.25).count(), 875);
}

TEST(Backoff, LongRunsNeverOverflowIntoAStorm)
{
    Backoff backoff(milliseconds(1000), milliseconds(5000), 0.5);
    // Attempts around 32 and 64 are where a doubling in 32 or 64 bits would wrap to a tiny or
    // negative delay. The floor of 2500 is the cap less its half of jitter.
    for (unsigned attempt : { 10u, 31u, 32u, 63u, 64u, 1000u, 4000000000u }) {
        for (double random : { 0.0, 0.55, 0.999 }) {
            auto delay = backoff.Delay(attempt, random).count();
            EXPECT_GE(delay, 2500) << attempt;
            EXPECT_LE(delay, 5000) << attempt;
        }
    }
}

TEST(SocketIoUrl, ParsesTheAddressesTheAppIsGiven)
{
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        const char* port;
        const char* path;
        const char* query;
    };
    // A missing port follows the scheme (80 or 443), an empty path becomes /socket.io/, /rooms
    // gains a closing slash, and an IPv6 host loses its brackets.
    const std::vector<Case> cases {
        { "http://127.0.0.1:3000/socket.io/", false, "127.0.0.1", "3000", "/socket.io/", "" },
        { "http://127.0.0.1:3000", false, "127.0.0.1", "3000", "/socket.io/", "" },
        { "ws://example.org/", false, "example.org", "80", "/socket.io/", "" },
        { "https://example.org/rooms", true, "example.org", "443", "/rooms/", "" },
        { "wss://example.org:8443/socket.io/?role=device", true, "example.org", "8443", "/socket.io/", "role=device" },
        { "http://[::1]:3000/socket.io/", false, "::1", "3000", "/socket.io/", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = SocketIoUrl::Parse(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->secure, c.secure);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->query, c.query);
    }
    for (const char* bad : { "", "127.0.0.1:3000", "ftp://host/", "http://", "http://host:port/", "http://user@host/", "http://host:99999999/" })
        EXPECT_FALSE(SocketIoUrl::Parse(bad)) << bad;

    auto url = SocketIoUrl::Parse("https://example.org/socket.io/?role=device");
    EXPECT_EQ(url->Target("EIO=4&transport=polling"), "/socket.io/?EIO=4&transport=polling&role=device");
    // 443 is the default for https and is left out; 3000 on http has to be named.
    EXPECT_EQ(url->HostHeader(), "example.org");
    EXPECT_EQ(SocketIoUrl::Parse("http://127.0.0.1:3000")->HostHeader(), "127.0.0.1:3000");
}

} // namespace
} // namespace pagelift
