#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// Engine.IO revision: 4 for socket.io 3.x/4.x servers, 3 for socket.io 2.x
// (and for 4.x servers that allow revision 3 clients).
enum class EngineIoRevision { V3 = 3, V4 = 4 };

enum class EngineIoType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EngineIoPacket {
    EngineIoType type = EngineIoType::Message;
    std::string data;
    // Binary data travels as WebSocket binary frames or base64 on polling;
    // only message packets carry it.
    bool binary = false;

    bool operator==(const EngineIoPacket&) const = default;
};

// A decoded value or the reason it was refused; the decoders never throw.
template <typename T>
struct Decoded {
    std::optional<T> value;
    std::string error;

    static Decoded Ok(T v) { return { std::move(v), {} }; }
    static Decoded Fail(std::string why) { return { std::nullopt, std::move(why) }; }
    explicit operator bool() const { return value.has_value(); }
};

// The wire forms of Engine.IO packets: one packet per WebSocket frame, and a
// batch of packets per HTTP long-polling body, which the two revisions frame
// differently.
namespace EngineIoCodec {

// A text WebSocket frame: the type digit and the data, which must be UTF-8.
Decoded<EngineIoPacket> DecodeTextFrame(std::string_view frame);
std::string EncodeTextFrame(const EngineIoPacket& packet);

// A binary WebSocket frame: the raw data in revision 4; a 0x04 type byte and
// the data in revision 3.
Decoded<EngineIoPacket> DecodeBinaryFrame(std::string_view frame, EngineIoRevision revision);
std::string EncodeBinaryFrame(const EngineIoPacket& packet, EngineIoRevision revision);

// A polling body. Revision 4 separates packets with 0x1e and writes binary as
// "b<base64>"; revision 3 prefixes each packet with its length in UTF-16 code
// units and writes binary as "b4<base64>" (the client always asks for base64).
Decoded<std::vector<EngineIoPacket>> DecodePayload(std::string_view body, EngineIoRevision revision);
std::string EncodePayload(const std::vector<EngineIoPacket>& packets, EngineIoRevision revision);

// A revision 3 polling body of type application/octet-stream, which a server
// sends when the client did not ask for base64 at the handshake: per packet
// a byte 0 (text) or 1 (binary), the length as one byte per decimal digit,
// 0xff, then the packet (text: type digit and UTF-8 data; binary: type byte
// and raw data).
Decoded<std::vector<EngineIoPacket>> DecodeBinaryPayload(std::string_view body);

// How many bytes `packet` adds to a polling body, separator included.
std::size_t EncodedPayloadSize(const EngineIoPacket& packet, EngineIoRevision revision);

} // namespace EngineIoCodec

} // namespace pagelift
