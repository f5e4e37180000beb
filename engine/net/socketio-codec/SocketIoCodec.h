#pragma once

#include "engine/net/socketio-codec/EngineIoCodec.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

enum class SocketIoType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

// One Socket.IO packet. Binary arguments live in `data` as JSON binary values
// while the packet is whole; on the wire they are placeholders plus
// attachments that follow as separate Engine.IO messages.
struct SocketIoPacket {
    SocketIoType type = SocketIoType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> id;
    std::size_t attachments = 0;
    // Absent (discarded) when the packet has no payload. Ordered, so that
    // object members keep the order they came in.
    nlohmann::ordered_json data = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);

    bool HasData() const { return !data.is_discarded(); }
};

namespace SocketIoCodec {

// The text part of a packet (the content of an Engine.IO message). Payloads are
// checked as the reference parser checks them: an event is a non-empty array
// named by a string that is not reserved, or a number; an ack has an id and an
// array; a disconnect has no payload.
Decoded<SocketIoPacket> Decode(std::string_view text);

// The text part and the attachments that follow it. Binary values in `data`
// become placeholders and the packet type becomes its binary variant.
struct Encoded {
    std::string text;
    std::vector<std::string> attachments;
};
Encoded Encode(const SocketIoPacket& packet);

// Payloads nested deeper than this are refused: the tree is walked
// recursively later, and no real payload comes close.
constexpr int kMaxDepth = 64;

// JSON text to a tree, refusing malformed text and hostile nesting; nullopt
// on either.
std::optional<nlohmann::ordered_json> ParseJson(std::string_view text);

} // namespace SocketIoCodec

// Collects the attachments of a binary packet and puts them in place of their
// placeholders once the last one has arrived.
class SocketIoBinaryAssembler {
public:
    bool Pending() const { return packet_.has_value(); }
    // Starts a binary packet; its placeholders are checked here.
    std::optional<std::string> Start(SocketIoPacket packet);
    // Adds one attachment to the pending packet; returns the whole packet
    // after the last one.
    std::optional<SocketIoPacket> Add(std::string bytes);
    void Reset();

private:
    std::optional<SocketIoPacket> packet_;
    std::vector<std::string> buffers_;
};

} // namespace pagelift
