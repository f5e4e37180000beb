/*
 * Converts Socket.IO packets to and from their text form and puts packets with binary attachments
 * back together. Decode reads the fields strictly in wire order, each helper moving a shared
 * position forward, and then checks the payload against the packet type. A decoded binary packet
 * still holds placeholders: it goes to the assembler's Start, and each following binary frame to
 * Add until the complete packet comes back. Encode goes the other way, replacing binary values
 * with placeholders and returning the bytes separately.
 */
#include "engine/net/socketio-codec/SocketIoCodec.h"

#include <array>

namespace pagelift {

namespace {

using json = nlohmann::ordered_json;
using Result = Decoded<SocketIoPacket>;

constexpr std::array<std::string_view, 6> kReservedEvents {
    "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"
};
// 2^53: the largest integer a JavaScript peer keeps exact.
constexpr std::uint64_t kMaxAckId = 9007199254740992ULL;
// Also bounds the table of used attachments that Start allocates from a count the peer sent.
constexpr std::size_t kMaxAttachments = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsReserved(const std::string& name)
{
    for (auto reserved : kReservedEvents) {
        if (name == reserved)
            return true;
    }
    return false;
}

// Bracket depth of JSON text, read before parsing so that hostile nesting never
// reaches the recursive walks below.
bool NestsTooDeep(std::string_view text)
{
    int depth = 0;
    // Brackets inside strings are text and must not count.
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > SocketIoCodec::kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can push this below zero, but the parser then rejects such
            // text at the first of them.
            --depth;
        }
    }
    return false;
}

// The payload rules of each packet type, as the reference parser has them.
bool IsPayloadValid(const SocketIoPacket& packet)
{
    const json& data = packet.data;
    switch (packet.type) {
    case SocketIoType::Connect:
        return !packet.HasData() || data.is_object();
    case SocketIoType::Disconnect:
        return !packet.HasData();
    case SocketIoType::ConnectError:
        return data.is_object() || data.is_string();
    case SocketIoType::Event:
    case SocketIoType::BinaryEvent:
        // The emptiness test must come first, because data[0] needs an element. The event name may
        // be a number, or a string that is not reserved.
        return data.is_array() && !data.empty()
            && ((data[0].is_string() && !IsReserved(data[0].get<std::string>())) || data[0].is_number());
    case SocketIoType::Ack:
    case SocketIoType::BinaryAck:
        return packet.id.has_value() && data.is_array();
    }
    return false;
}

bool IsBinaryType(SocketIoType type) { return type == SocketIoType::BinaryEvent || type == SocketIoType::BinaryAck; }

// Reads "<digits>-" after the type of a binary packet.
bool ReadAttachments(std::string_view text, std::size_t& at, std::size_t& count)
{
    std::size_t start = at;
    count = 0;
    while (at < text.size() && IsDigit(text[at])) {
        count = count * 10 + static_cast<std::size_t>(text[at] - '0');
        // Checked after each digit, so the count stays small however long the digit run is.
        if (count > kMaxAttachments)
            return false;
        ++at;
    }
    if (at == start || at >= text.size() || text[at] != '-')
        return false;
    ++at;
    return true;
}

// The namespace runs from a leading '/' to the next ',' or the end.
void ReadNamespace(std::string_view text, std::size_t& at, std::string& nsp)
{
    // Without a slash the packet keeps its default namespace. In 2/chat,7["hi"] this reads "/chat"
    // and leaves the position on the 7.
    if (at >= text.size() || text[at] != '/')
        return;
    std::size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) {
        nsp = std::string(text.substr(at));
        at = text.size();
        return;
    }
    nsp = std::string(text.substr(at, comma - at));
    at = comma + 1;
}

bool ReadAckId(std::string_view text, std::size_t& at, std::optional<std::uint64_t>& id)
{
    // The id is optional, so its absence is a success with id left empty.
    if (at >= text.size() || !IsDigit(text[at]))
        return true;
    std::uint64_t value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Testing after each digit keeps the value at or below 2^53 before the next
        // multiplication, which therefore cannot overflow 64 bits.
        if (value > kMaxAckId)
            return false;
        ++at;
    }
    id = value;
    return true;
}

bool IsPlaceholder(const json& value)
{
    // Exactly two keys are required, so an object with further keys stays ordinary data. The
    // contains test must precede the lookup, as reading a missing key of a const object is
    // undefined.
    return value.is_object() && value.size() == 2 && value.contains("_placeholder")
        && value["_placeholder"] == true && value.contains("num");
}

// Checks every placeholder's number against the attachment count; each
// attachment must be used.
bool CheckPlaceholders(const json& value, std::size_t count, std::vector<bool>& used)
{
    if (IsPlaceholder(value)) {
        const json& num = value["num"];
        // Negative and fractional numbers fail the type test, and the range test guards the index
        // below. Two placeholders may name the same attachment.
        if (!num.is_number_unsigned() || num.get<std::uint64_t>() >= count)
            return false;
        used[num.get<std::size_t>()] = true;
        return true;
    }
    if (value.is_structured()) {
        for (const auto& child : value) {
            if (!CheckPlaceholders(child, count, used))
                return false;
        }
    }
    return true;
}

// Indexes without checking, so CheckPlaceholders must have accepted the same data and all buffers
// must have arrived.
void FillPlaceholders(json& value, std::vector<std::string>& buffers)
{
    if (IsPlaceholder(value)) {
        std::string& bytes = buffers[value["num"].get<std::size_t>()];
        // The bytes are copied rather than moved, since another placeholder may refer to the same
        // buffer.
        value = json::binary(json::binary_t::container_type(bytes.begin(), bytes.end()));
        return;
    }
    if (value.is_structured()) {
        for (auto& child : value)
            FillPlaceholders(child, buffers);
    }
}

// Walks depth first and numbers the values as it meets them, so each "num" equals the position of
// its bytes in out.
void ExtractBinaries(json& value, std::vector<std::string>& out)
{
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        out.emplace_back(bytes.begin(), bytes.end());
        value = json { { "_placeholder", true }, { "num", out.size() - 1 } };
        return;
    }
    if (value.is_structured()) {
        for (auto& child : value)
            ExtractBinaries(child, out);
    }
}

} // namespace

std::optional<json> SocketIoCodec::ParseJson(std::string_view text)
{
    if (NestsTooDeep(text))
        return std::nullopt;
    // With exceptions turned off, a syntax error comes back as a discarded value.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

Result SocketIoCodec::Decode(std::string_view text)
{
    if (text.empty() || text[0] < '0' || text[0] > '6')
        return Result::Fail("unknown Socket.IO packet type");
    SocketIoPacket packet;
    packet.type = static_cast<SocketIoType>(text[0] - '0');
    std::size_t at = 1;
    if (IsBinaryType(packet.type) && !ReadAttachments(text, at, packet.attachments))
        return Result::Fail("illegal attachments");
    ReadNamespace(text, at, packet.nsp);
    if (!ReadAckId(text, at, packet.id))
        return Result::Fail("ack id out of range");
    // With nothing left to read, data keeps its default, and the check below decides whether this
    // type may go without a payload.
    if (at < text.size()) {
        auto payload = ParseJson(text.substr(at));
        if (!payload)
            return Result::Fail("payload is not JSON or nested too deeply");
        packet.data = std::move(*payload);
    }
    if (!IsPayloadValid(packet))
        return Result::Fail("invalid payload for packet type " + std::to_string(static_cast<int>(packet.type)));
    return Result::Ok(std::move(packet));
}

SocketIoCodec::Encoded SocketIoCodec::Encode(const SocketIoPacket& packet)
{
    Encoded encoded;
    // Works on a copy because the extraction overwrites binary values in place.
    json data = packet.data;
    if (packet.HasData())
        ExtractBinaries(data, encoded.attachments);
    SocketIoType type = packet.type;
    // The caller may leave the type as Event or Ack; the binary form follows from the data. An
    // event "up" with one buffer and id 7 in /chat becomes
    // 51-/chat,7["up",{"_placeholder":true,"num":0}].
    if (!encoded.attachments.empty() && type == SocketIoType::Event)
        type = SocketIoType::BinaryEvent;
    if (!encoded.attachments.empty() && type == SocketIoType::Ack)
        type = SocketIoType::BinaryAck;
    std::string& text = encoded.text;
    text += static_cast<char>('0' + static_cast<int>(type));
    if (IsBinaryType(type))
        text += std::to_string(encoded.attachments.size()) + '-';
    if (packet.nsp != "/")
        text += packet.nsp + ',';
    if (packet.id)
        text += std::to_string(*packet.id);
    // The replace handler substitutes invalid UTF-8; the default one would throw.
    if (packet.HasData())
        text += data.dump(-1, ' ', false, json::error_handler_t::replace);
    return encoded;
}

// Returns a reason on failure and nothing on success. Any half-assembled packet is dropped first,
// and a refused one is not stored.
std::optional<std::string> SocketIoBinaryAssembler::Start(SocketIoPacket packet)
{
    Reset();
    std::vector<bool> used(packet.attachments, false);
    if (!CheckPlaceholders(packet.data, packet.attachments, used))
        return "placeholder outside the attachments";
    for (bool u : used) {
        if (!u)
            return "attachment without a placeholder";
    }
    packet_ = std::move(packet);
    return std::nullopt;
}

// Requires a successful Start, since packet_ is dereferenced unchecked. Buffers must come in wire
// order, as their position is their number. With two attachments the first call returns nothing
// and the second the whole packet.
std::optional<SocketIoPacket> SocketIoBinaryAssembler::Add(std::string bytes)
{
    buffers_.push_back(std::move(bytes));
    if (buffers_.size() < packet_->attachments)
        return std::nullopt;
    FillPlaceholders(packet_->data, buffers_);
    SocketIoPacket whole = std::move(*packet_);
    // With the bytes back in place the packet is an ordinary event or ack, so receivers need not
    // handle the binary types.
    whole.type = whole.type == SocketIoType::BinaryEvent ? SocketIoType::Event : SocketIoType::Ack;
    whole.attachments = 0;
    Reset();
    return whole;
}

void SocketIoBinaryAssembler::Reset()
{
    packet_.reset();
    buffers_.clear();
}

} // namespace pagelift
