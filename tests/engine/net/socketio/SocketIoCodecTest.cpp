/*
 * Runs packets through SocketIoCodec in both directions and checks how binary values are split off
 * and put back. A table of wire texts is decoded, compared field by field and encoded again, while
 * malformed texts must come back as errors. Binary values take a longer path: Encode yields text
 * plus attachments, Decode reads the text alone, and SocketIoBinaryAssembler takes that packet
 * through Start and then the attachments through Add, in order. The tests share nothing but the
 * constant table.
 */
#include "engine/net/socketio-codec/SocketIoCodec.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

using json = nlohmann::ordered_json;

// A wire text and the packet it must decode to.
struct Vector {
    std::string wire;
    SocketIoType type;
    std::string nsp;
    // The digits just before the payload: "2/admin,12[\"foo\"]" carries 12, and "2456[...]" is
    // type 2 with id 456.
    std::optional<std::uint64_t> id;
    // The count before the dash: "61-15[...]" is type 6 with one attachment and id 15.
    std::size_t attachments;
    const char* data; // JSON, or nullptr for none
};

// The text of Engine.IO messages from the protocol's examples and its test
// suite (the leading Engine.IO "4" left off).
const std::vector<Vector> kVectors {
    { "0", SocketIoType::Connect, "/", {}, 0, nullptr },
    { "0{\"sid\":\"wZX3oN0bSVIhsaknAAAI\"}", SocketIoType::Connect, "/", {}, 0, "{\"sid\":\"wZX3oN0bSVIhsaknAAAI\"}" },
    { "0/admin,{\"token\":\"123\"}", SocketIoType::Connect, "/admin", {}, 0, "{\"token\":\"123\"}" },
    { "1", SocketIoType::Disconnect, "/", {}, 0, nullptr },
    { "1/admin,", SocketIoType::Disconnect, "/admin", {}, 0, nullptr },
    { "2[\"hey\",\"Jude\"]", SocketIoType::Event, "/", {}, 0, "[\"hey\",\"Jude\"]" },
    { "2/admin,12[\"foo\"]", SocketIoType::Event, "/admin", 12, 0, "[\"foo\"]" },
    { "2456[\"message-with-ack\",1,\"2\"]", SocketIoType::Event, "/", 456, 0, "[\"message-with-ack\",1,\"2\"]" },
    { "3/admin,12[\"bar\"]", SocketIoType::Ack, "/admin", 12, 0, "[\"bar\"]" },
    { "3456[]", SocketIoType::Ack, "/", 456, 0, "[]" },
    { "4{\"message\":\"Not authorized\",\"data\":{\"a\":1}}", SocketIoType::ConnectError, "/", {}, 0, "{\"message\":\"Not authorized\",\"data\":{\"a\":1}}" },
    { "4/random,{\"message\":\"Invalid namespace\"}", SocketIoType::ConnectError, "/random", {}, 0, "{\"message\":\"Invalid namespace\"}" },
    { "4/admin,\"Not authorized\"", SocketIoType::ConnectError, "/admin", {}, 0, "\"Not authorized\"" },
    { "51-[\"baz\",{\"_placeholder\":true,\"num\":0}]", SocketIoType::BinaryEvent, "/", {}, 1, "[\"baz\",{\"_placeholder\":true,\"num\":0}]" },
    { "61-15[\"bar\",{\"_placeholder\":true,\"num\":0}]", SocketIoType::BinaryAck, "/", 15, 1, "[\"bar\",{\"_placeholder\":true,\"num\":0}]" },
    { "2[42,{\"a\":[1,2.5,null,true]}]", SocketIoType::Event, "/", {}, 0, "[42,{\"a\":[1,2.5,null,true]}]" },
};

TEST(SocketIoCodec, DecodesAndEncodesKnownPackets)
{
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.wire);
        auto decoded = SocketIoCodec::Decode(v.wire);
        ASSERT_TRUE(decoded) << decoded.error;
        const SocketIoPacket& packet = *decoded.value;
        EXPECT_EQ(packet.type, v.type);
        EXPECT_EQ(packet.nsp, v.nsp);
        EXPECT_EQ(packet.id, v.id);
        EXPECT_EQ(packet.attachments, v.attachments);
        // No payload differs from an empty one: "1" has no data, while "3456[]" has an empty
        // array.
        if (v.data) {
            EXPECT_EQ(packet.data, json::parse(v.data));
        } else {
            EXPECT_FALSE(packet.HasData());
        }
        // Binary packets are encoded from their binary values, not their
        // placeholders, so they have a test of their own.
        if (v.attachments == 0) {
            // Byte equality also pins key order: "message" precedes "data" in one vector, and
            // sorting the keys would swap them.
            EXPECT_EQ(SocketIoCodec::Encode(packet).text, v.wire);
        }
    }
}

TEST(SocketIoCodec, NamespaceMayEndWithoutAComma)
{
    // With no comma to end it, the namespace runs to the end of the text and leaves no payload.
    auto decoded = SocketIoCodec::Decode("0/custom");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value->nsp, "/custom");
    EXPECT_FALSE(decoded.value->HasData());
}

TEST(SocketIoCodec, RefusesWhatTheReferenceParserRefuses)
{
    // Each text breaks a rule the accepted vectors keep. An event needs a non-empty array whose
    // first element is a usable name: 42 passes above, {} and "connect" do not. An ack needs an
    // id, a disconnect takes no payload, and a binary packet needs a numeric count and a dash. The
    // long run of nines is an id that overflows 64 bits.
    const std::vector<std::string> bad {
        "", "abc", "7", "2{}", "2abc[\"a\"]", "2[]", "2\"text\"", "2[{}]", "2[\"connect\"]", "2[\"disconnect\",1]",
        "2[\"newListener\"]", "3[\"no id\"]", "3{}", "1{}", "1[\"x\"]", "0[]", "4", "4[1]", "5[\"a\"]", "5x-[\"a\"]",
        "51[\"a\"]", "2[\"a\"", "299999999999999999999[\"a\"]", "2[\"a\"]garbage",
        "2[" + std::string(100, '[') + std::string(100, ']') + "]",
        std::string(200000, '['),
    };
    for (const auto& text : bad) {
        // Shortened because the last input is 200000 characters long.
        SCOPED_TRACE(text.substr(0, 60));
        auto decoded = SocketIoCodec::Decode(text);
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.error.empty());
    }
}

TEST(SocketIoCodec, BinaryValuesTravelAsPlaceholdersAndAttachments)
{
    // The type is left at its default, an event; the binary values alone make Encode write type 5
    // instead of 2.
    SocketIoPacket packet;
    packet.data = json::array({ "photo", json::binary({ 1, 2, 3 }), json { { "thumb", json::binary({ 9 }) } } });
    auto encoded = SocketIoCodec::Encode(packet);
    EXPECT_EQ(encoded.text,
        "52-[\"photo\",{\"_placeholder\":true,\"num\":0},{\"thumb\":{\"_placeholder\":true,\"num\":1}}]");
    // Attachment order must match the placeholder numbers: the top-level value is 0, the one
    // nested under "thumb" is 1.
    ASSERT_EQ(encoded.attachments, (std::vector<std::string> { "\x01\x02\x03", "\x09" }));

    auto decoded = SocketIoCodec::Decode(encoded.text);
    ASSERT_TRUE(decoded);
    SocketIoBinaryAssembler assembler;
    // Start returns an error or nothing, so nullopt means the packet was accepted and now waits
    // for two attachments.
    ASSERT_EQ(assembler.Start(std::move(*decoded.value)), std::nullopt);
    EXPECT_FALSE(assembler.Add(encoded.attachments[0]));
    // Only the last expected attachment yields the packet; the one before it returned nothing.
    auto whole = assembler.Add(encoded.attachments[1]);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(assembler.Pending());
    // Once whole, the packet is a plain event again, so its receiver need not tell the two types
    // apart.
    EXPECT_EQ(whole->type, SocketIoType::Event);
    EXPECT_EQ(whole->data, packet.data);
}

TEST(SocketIoCodec, AssemblerRefusesPlaceholdersThatDoNotMatchTheAttachments)
{
    // With one attachment the only valid number is 0, so 1, -1 and the string "0" all fail. The
    // last text announces two attachments but refers to one.
    const std::vector<std::string> bad {
        "51-[\"a\",{\"_placeholder\":true,\"num\":1}]",
        "51-[\"a\",{\"_placeholder\":true,\"num\":-1}]",
        "51-[\"a\",{\"_placeholder\":true,\"num\":\"0\"}]",
        "52-[\"a\",{\"_placeholder\":true,\"num\":0}]",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        auto decoded = SocketIoCodec::Decode(text);
        // Decode accepts these texts; the mismatch is found by Start, before any attachment is
        // added.
        ASSERT_TRUE(decoded);
        SocketIoBinaryAssembler assembler;
        EXPECT_NE(assembler.Start(std::move(*decoded.value)), std::nullopt);
        EXPECT_FALSE(assembler.Pending());
    }
}

} // namespace
} // namespace pagelift
