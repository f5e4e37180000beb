/*
 * Translates Engine.IO packets to and from WebSocket frames and long-polling bodies for both
 * protocol revisions. A polling body is checked as UTF-8 once, cut into packets by the rule of its
 * revision, and each piece goes through the shared packet decoders. One bad packet refuses the
 * whole body, so callers get all packets or an error. The functions keep no state between calls.
 */
#include "engine/net/socketio-codec/EngineIoCodec.h"

#include "engine/net/socketio-codec/Base64.h"
#include "engine/net/socketio-codec/Utf8.h"

namespace pagelift::EngineIoCodec {

namespace {

constexpr char kRecordSeparator = '\x1e';
// Longer than any real length prefix; keeps the digit run from overflowing.
constexpr std::size_t kMaxLengthDigits = 12;

// Leaves the UTF-8 check to its callers. "4hello" becomes a Message packet with the data "hello".
Decoded<EngineIoPacket> DecodeTextPacket(std::string_view text)
{
    if (text.empty())
        return Decoded<EngineIoPacket>::Fail("empty packet");
    char digit = text[0];
    if (digit < '0' || digit > '6')
        return Decoded<EngineIoPacket>::Fail("unknown packet type '" + std::string(1, digit) + "'");
    return Decoded<EngineIoPacket>::Ok({ static_cast<EngineIoType>(digit - '0'), std::string(text.substr(1)), false });
}

Decoded<EngineIoPacket> DecodeBase64Packet(std::string_view encoded)
{
    auto bytes = base64::Decode(encoded);
    if (!bytes)
        return Decoded<EngineIoPacket>::Fail("malformed base64 in binary packet");
    return Decoded<EngineIoPacket>::Ok({ EngineIoType::Message, std::move(*bytes), true });
}

// One packet of a polling body, text or "b..." binary.
Decoded<EngineIoPacket> DecodePayloadPacket(std::string_view text, EngineIoRevision revision)
{
    if (text.empty() || text[0] != 'b')
        return DecodeTextPacket(text);
    if (revision == EngineIoRevision::V4)
        return DecodeBase64Packet(text.substr(1));
    // Revision 3 writes the packet type after the 'b', and only 4, message, is accepted.
    if (text.size() < 2 || text[1] != '4')
        return Decoded<EngineIoPacket>::Fail("binary packet of a type other than message");
    return DecodeBase64Packet(text.substr(2));
}

std::string EncodePayloadPacket(const EngineIoPacket& packet, EngineIoRevision revision)
{
    if (!packet.binary)
        return EncodeTextFrame(packet);
    return (revision == EngineIoRevision::V4 ? "b" : "b4") + base64::Encode(packet.data);
}

Decoded<std::vector<EngineIoPacket>> DecodeV4Payload(std::string_view body)
{
    std::vector<EngineIoPacket> packets;
    // The text after the last separator is a packet too, so an empty body or a trailing separator
    // yields an empty piece and fails as "empty packet".
    for (std::size_t start = 0;;) {
        std::size_t end = body.find(kRecordSeparator, start);
        std::string_view piece = body.substr(start, end == std::string_view::npos ? end : end - start);
        auto packet = DecodePayloadPacket(piece, EngineIoRevision::V4);
        if (!packet)
            return Decoded<std::vector<EngineIoPacket>>::Fail(packet.error);
        packets.push_back(std::move(*packet.value));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return Decoded<std::vector<EngineIoPacket>>::Ok(std::move(packets));
}

Decoded<std::vector<EngineIoPacket>> DecodeV3Payload(std::string_view body)
{
    using Result = Decoded<std::vector<EngineIoPacket>>;
    std::vector<EngineIoPacket> packets;
    // "0:" is the empty payload the server sends when it has nothing.
    if (body == "0:")
        return Result::Ok({});
    while (!body.empty()) {
        std::size_t colon = body.find(':');
        // Needs one to twelve characters before the colon; the loop below makes sure that they are
        // digits.
        if (colon == std::string_view::npos || colon == 0 || colon > kMaxLengthDigits)
            return Result::Fail("malformed length prefix");
        std::size_t units = 0;
        for (char c : body.substr(0, colon)) {
            if (c < '0' || c > '9')
                return Result::Fail("malformed length prefix");
            units = units * 10 + static_cast<std::size_t>(c - '0');
        }
        body.remove_prefix(colon + 1);
        // The prefix counts UTF-16 units, not bytes. A "4" followed by one e-acute is announced as
        // 2 but takes 3 bytes, so the cut must be converted first.
        auto bytes = utf8::PrefixBytesForUtf16Units(body, units);
        if (!bytes)
            return Result::Fail("packet length runs past the payload");
        auto packet = DecodePayloadPacket(body.substr(0, *bytes), EngineIoRevision::V3);
        if (!packet)
            return Result::Fail(packet.error);
        packets.push_back(std::move(*packet.value));
        body.remove_prefix(*bytes);
    }
    return Result::Ok(std::move(packets));
}

} // namespace

Decoded<std::vector<EngineIoPacket>> DecodeBinaryPayload(std::string_view body)
{
    using Result = Decoded<std::vector<EngineIoPacket>>;
    std::vector<EngineIoPacket> packets;
    while (!body.empty()) {
        auto kind = static_cast<unsigned char>(body[0]);
        if (kind > 1)
            return Result::Fail("binary payload packet of an unknown kind");
        std::size_t length = 0;
        // Index 0 holds the kind, so the digits start at 1. They are raw values, not characters:
        // length 12 arrives as the bytes 1, 2, 0xff.
        std::size_t at = 1;
        for (; at < body.size() && static_cast<unsigned char>(body[at]) != 0xff; ++at) {
            auto digit = static_cast<unsigned char>(body[at]);
            if (digit > 9 || at > kMaxLengthDigits)
                return Result::Fail("malformed length in a binary payload");
            length = length * 10 + digit;
        }
        // Rejects a missing length, then a missing 0xff. Only after these is the subtraction sure
        // not to wrap below zero, and comparing this way round avoids adding to a large length.
        if (at == 1 || at >= body.size() || length > body.size() - at - 1)
            return Result::Fail("packet length runs past the binary payload");
        std::string_view piece = body.substr(at + 1, length);
        // Text goes through the frame decoder because this path has had no UTF-8 check for the
        // body as a whole.
        auto packet = kind == 0 ? DecodeTextFrame(piece) : DecodeBinaryFrame(piece, EngineIoRevision::V3);
        if (!packet)
            return Result::Fail(packet.error);
        packets.push_back(std::move(*packet.value));
        body.remove_prefix(at + 1 + length);
    }
    return Result::Ok(std::move(packets));
}

Decoded<EngineIoPacket> DecodeTextFrame(std::string_view frame)
{
    if (!utf8::IsValid(frame))
        return Decoded<EngineIoPacket>::Fail("text frame is not valid UTF-8");
    return DecodeTextPacket(frame);
}

// Ignores the binary flag; callers must choose the binary form for such packets themselves.
std::string EncodeTextFrame(const EngineIoPacket& packet)
{
    return static_cast<char>('0' + static_cast<int>(packet.type)) + packet.data;
}

Decoded<EngineIoPacket> DecodeBinaryFrame(std::string_view frame, EngineIoRevision revision)
{
    if (revision == EngineIoRevision::V4)
        return Decoded<EngineIoPacket>::Ok({ EngineIoType::Message, std::string(frame), true });
    // The type here is the byte value 4, not the character '4' used in text.
    if (frame.empty() || frame[0] != '\x04')
        return Decoded<EngineIoPacket>::Fail("binary frame without the message type byte");
    return Decoded<EngineIoPacket>::Ok({ EngineIoType::Message, std::string(frame.substr(1)), true });
}

std::string EncodeBinaryFrame(const EngineIoPacket& packet, EngineIoRevision revision)
{
    // Revision 4 has no room for a type, so the receiver takes any binary frame as a message.
    return revision == EngineIoRevision::V4 ? packet.data : '\x04' + packet.data;
}

Decoded<std::vector<EngineIoPacket>> DecodePayload(std::string_view body, EngineIoRevision revision)
{
    if (!utf8::IsValid(body))
        return Decoded<std::vector<EngineIoPacket>>::Fail("polling body is not valid UTF-8");
    return revision == EngineIoRevision::V4 ? DecodeV4Payload(body) : DecodeV3Payload(body);
}

std::string EncodePayload(const std::vector<EngineIoPacket>& packets, EngineIoRevision revision)
{
    std::string body;
    for (const auto& packet : packets) {
        std::string encoded = EncodePayloadPacket(packet, revision);
        if (revision == EngineIoRevision::V4) {
            // Testing for an empty body is enough to find the first packet, since each encoded
            // packet has at least one character.
            if (!body.empty())
                body += kRecordSeparator;
        } else {
            // Counts the encoded packet including its type digit or "b4". If no UTF-16 length can
            // be determined, the byte count stands in.
            body += std::to_string(utf8::Utf16Length(encoded).value_or(encoded.size())) + ':';
        }
        body += encoded;
    }
    return body;
}

// Leans to the high side. Binary data is charged for "b4" in both revisions, and revision 3 gets 8
// bytes for up to seven length digits and the colon. Five binary bytes in revision 4 count as 2 +
// 8 + 1 = 11, though "b", the Base64 text and a separator take 10.
std::size_t EncodedPayloadSize(const EngineIoPacket& packet, EngineIoRevision revision)
{
    std::size_t size = packet.binary ? 2 + 4 * ((packet.data.size() + 2) / 3) : 1 + packet.data.size();
    return size + (revision == EngineIoRevision::V4 ? 1 : 8);
}

} // namespace pagelift::EngineIoCodec
