/*
 * Exercises the codec that turns Engine.IO packets into polling bodies and WebSocket frames and
 * back, for revisions 3 and 4. Fixed bodies are decoded and encoded again, malformed ones must be
 * refused, and random batches must come back unchanged. Results hold either a value or an error,
 * so the payload tests assert success before they dereference the value.
 */
#include "engine/net/socketio-codec/EngineIoCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace pagelift {
namespace {

using Packets = std::vector<EngineIoPacket>;

// The last field marks binary data. The type digit is not part of the data: the body "4hello" is
// Msg("hello").
EngineIoPacket Msg(std::string data) { return { EngineIoType::Message, std::move(data), false }; }
EngineIoPacket Bin(std::string data) { return { EngineIoType::Message, std::move(data), true }; }
EngineIoPacket Of(EngineIoType type, std::string data = {}) { return { type, std::move(data), false }; }

// One body and the packets it stands for. V4 separates packets with 0x1e and writes binary as `b`
// plus base64. V3 puts a length first that counts the type too: "6:4hello" is 1 + 5, and
// "10:b4AQIDBA==" is `b`, `4` and 8 base64 characters. Literals are split after \x1e because a hex
// escape would swallow a following digit.
struct PayloadCase {
    const char* name;
    EngineIoRevision revision;
    std::string body;
    Packets packets;
};

// Known-good bodies from the protocol's own descriptions and test suites.
const std::vector<PayloadCase> kPayloads {
    { "v4 batch", EngineIoRevision::V4, "4hello\x1e" "2\x1e" "4world", { Msg("hello"), Of(EngineIoType::Ping), Msg("world") } },
    { "v4 binary", EngineIoRevision::V4, "bAQIDBA==", { Bin("\x01\x02\x03\x04") } },
    { "v4 open", EngineIoRevision::V4, R"(0{"sid":"x","upgrades":[]})", { Of(EngineIoType::Open, R"({"sid":"x","upgrades":[]})") } },
    { "v4 probe and noop", EngineIoRevision::V4, "3probe\x1e" "6", { Of(EngineIoType::Pong, "probe"), Of(EngineIoType::Noop) } },
    { "v3 batch", EngineIoRevision::V3, "6:4hello6:4world", { Msg("hello"), Msg("world") } },
    { "v3 binary", EngineIoRevision::V3, "10:b4AQIDBA==", { Bin("\x01\x02\x03\x04") } },
    { "v3 empty", EngineIoRevision::V3, "0:", {} },
    // Lengths count UTF-16 code units: the euro sign is one, an emoji two.
    { "v3 euro", EngineIoRevision::V3, "2:4\xE2\x82\xAC" "2:2x", { Msg("\xE2\x82\xAC"), Of(EngineIoType::Ping, "x") } },
    { "v3 emoji", EngineIoRevision::V3, "3:4\xF0\x9F\x98\x80", { Msg("\xF0\x9F\x98\x80") } },
    { "v3 socket.io 2 first answer", EngineIoRevision::V3, "12:0{\"sid\":\"s\"}2:40", { Of(EngineIoType::Open, "{\"sid\":\"s\"}"), Msg("0") } },
};

TEST(EngineIoCodec, DecodesAndEncodesKnownPayloads)
{
    for (const auto& c : kPayloads) {
        SCOPED_TRACE(c.name);
        auto decoded = EngineIoCodec::DecodePayload(c.body, c.revision);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(*decoded.value, c.packets);
        // The empty V3 body "0:" is checked for decoding only.
        if (!c.packets.empty()) {
            EXPECT_EQ(EngineIoCodec::EncodePayload(c.packets, c.revision), c.body);
        }
    }
}

TEST(EngineIoCodec, RefusesMalformedPayloads)
{
    struct Case {
        EngineIoRevision revision;
        std::string body;
    };
    // "bAQ=" lacks a second padding sign. "2:4" before an emoji has room for the type and one of
    // the emoji's two code units. In "2:4x3" the first packet ends after `x`, and the 3 left over
    // has no colon.
    const std::vector<Case> cases {
        { EngineIoRevision::V4, "" },
        { EngineIoRevision::V4, "abc" },
        { EngineIoRevision::V4, "4ok\x1e" "9" },
        { EngineIoRevision::V4, "b!!!!" },
        { EngineIoRevision::V4, "bAQ=" },
        { EngineIoRevision::V4, "4\xff" },
        { EngineIoRevision::V4, "4\xC0\xAF" }, // overlong
        { EngineIoRevision::V4, "4\xED\xA0\x80" }, // surrogate
        { EngineIoRevision::V3, "5:4hi" }, // runs past the end
        { EngineIoRevision::V3, "x:4hi" },
        { EngineIoRevision::V3, ":4" },
        { EngineIoRevision::V3, "2:4" "\xF0\x9F\x98\x80" }, // splits a surrogate pair
        { EngineIoRevision::V3, "99999999999999999999:4" },
        { EngineIoRevision::V3, "4:b5AA" }, // binary of a type other than message
        { EngineIoRevision::V3, "2:4x3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto decoded = EngineIoCodec::DecodePayload(c.body, c.revision);
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error.empty());
    }
}

// The binary polling body of a revision 3 server: text and binary packets
// with their lengths as one byte per decimal digit.
TEST(EngineIoCodec, ReadsBinaryPollingBodies)
{
    using namespace std::string_literals;
    // Each packet is a kind byte (0 text, 1 binary), the length digits, 0xff, then the data:
    // \x01\x01 means 11, the size of 42["bin",1]. Lengths count bytes here, so `4` and the euro
    // sign make 4. Binary data starts with the type as a raw byte 4, and the 0xff inside it ends
    // nothing because the length rules. The `s` suffix keeps the zero bytes, at which a plain C
    // string would stop.
    auto decoded = EngineIoCodec::DecodeBinaryPayload("\x00\x02\xff" "40"s + "\x00\x01\x01\xff" "42[\"bin\",1]"s
        + "\x01\x05\xff\x04\x01\x00\xff\x0a"s + "\x00\x04\xff" "4\xe2\x82\xac"s);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, (std::vector<EngineIoPacket> {
        { EngineIoType::Message, "0", false },
        { EngineIoType::Message, "2[\"bin\",1]", false },
        { EngineIoType::Message, "\x01\x00\xff\x0a"s, true },
        { EngineIoType::Message, "\xe2\x82\xac", false },
    }));
    // An empty body is valid here, unlike an empty V4 text payload.
    EXPECT_TRUE(EngineIoCodec::DecodeBinaryPayload(""));

    const std::vector<std::string> broken {
        "\x02\x01\xff" "4"s, // unknown kind
        "\x00\x0a\xff" "4"s, // a digit byte over 9
        "\x00\x05\xff" "4"s, // runs past the end
        "\x00\x01"s, // no 0xff
        "\x00\xff"s, // no digits
        "\x01\x02\xff\x05\x01"s, // binary of a type other than message
        "\x00\x02\xff" "4\xff"s, // text that is not UTF-8
        "\x00" + std::string(20, '\x09') + "\xff"s, // a length beyond reason
    };
    for (const auto& body : broken) {
        SCOPED_TRACE(testing::PrintToString(body));
        EXPECT_FALSE(EngineIoCodec::DecodeBinaryPayload(body));
    }
}

TEST(EngineIoCodec, WebSocketFramesDifferByRevisionOnlyForBinary)
{
    EXPECT_EQ(EngineIoCodec::EncodeTextFrame(Of(EngineIoType::Ping, "probe")), "2probe");
    EXPECT_EQ(*EngineIoCodec::DecodeTextFrame("42[\"a\"]").value, Msg("2[\"a\"]"));
    EXPECT_FALSE(EngineIoCodec::DecodeTextFrame("7"));
    EXPECT_FALSE(EngineIoCodec::DecodeTextFrame(""));
    EXPECT_FALSE(EngineIoCodec::DecodeTextFrame("4\xff"));

    EXPECT_EQ(EngineIoCodec::EncodeBinaryFrame(Bin("\x01\x02"), EngineIoRevision::V4), "\x01\x02");
    EXPECT_EQ(EngineIoCodec::EncodeBinaryFrame(Bin("\x01\x02"), EngineIoRevision::V3), "\x04\x01\x02");
    // The same two bytes read differently: V3 takes the leading 4 as the message type, V4 has no
    // type byte and keeps both as data.
    EXPECT_EQ(*EngineIoCodec::DecodeBinaryFrame("\x04\x01", EngineIoRevision::V3).value, Bin("\x01"));
    EXPECT_EQ(*EngineIoCodec::DecodeBinaryFrame("\x04\x01", EngineIoRevision::V4).value, Bin("\x04\x01"));
    EXPECT_FALSE(EngineIoCodec::DecodeBinaryFrame("\x01", EngineIoRevision::V3));
    EXPECT_FALSE(EngineIoCodec::DecodeBinaryFrame("", EngineIoRevision::V3));
}

// Random packets through encode and decode in both revisions, with text that
// mixes one-, two-, three- and four-byte characters and raw bytes for binary.
TEST(EngineIoCodec, RandomBatchesSurviveTheRoundTrip)
{
    // The fixed seed gives the same packets on every run, so a failure repeats.
    std::mt19937 random(7);
    // The colon, `0` and `b` look like V3 framing and must pass as plain data. 0x1e itself is left
    // out, since V4 would split the text there.
    const std::vector<std::string> pieces { "a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", ":", "0", "b", "\x1d" };
    for (int round = 0; round < 300; ++round) {
        Packets packets;
        int count = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) {
            std::string data;
            int length = static_cast<int>(random() % 12);
            bool binary = random() % 4 == 0;
            for (int j = 0; j < length; ++j)
                data += binary ? std::string(1, static_cast<char>(random() % 256)) : pieces[random() % pieces.size()];
            // Binary goes out as Message only, because V3 refuses binary of another type; text
            // takes any type from 0 to 6.
            packets.push_back(binary ? Bin(data) : Of(static_cast<EngineIoType>(random() % 7), data));
        }
        for (auto revision : { EngineIoRevision::V3, EngineIoRevision::V4 }) {
            auto body = EngineIoCodec::EncodePayload(packets, revision);
            auto decoded = EngineIoCodec::DecodePayload(body, revision);
            ASSERT_TRUE(decoded) << decoded.error;
            EXPECT_EQ(*decoded.value, packets);
        }
    }
}

} // namespace
} // namespace pagelift
