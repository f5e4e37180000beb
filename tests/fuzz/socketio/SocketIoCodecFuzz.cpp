// Socket.IO packets from a hostile server: the text part, then, for a binary
// packet, attachments cut from the rest of the input at 0xff bytes. Whatever
// decodes must encode to something that decodes the same, and must convert to
// the argument values the app sees.
#include "engine/net/SocketIoJson.h"
#include "engine/net/socketio-codec/SocketIoCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace pagelift;

namespace {

void CheckRoundTrip(const SocketIoPacket& packet)
{
    auto again = SocketIoCodec::Decode(SocketIoCodec::Encode(packet).text);
    if (!again || again.value->type != packet.type || again.value->nsp != packet.nsp || again.value->id != packet.id
        || again.value->data != packet.data)
        std::abort();
}

// A reassembled packet, encoded again, must reassemble to the same values.
void CheckBinaryRoundTrip(const SocketIoPacket& whole)
{
    auto encoded = SocketIoCodec::Encode(whole);
    auto decoded = SocketIoCodec::Decode(encoded.text);
    if (!decoded)
        std::abort();
    if (encoded.attachments.empty()) {
        if (decoded.value->data != whole.data)
            std::abort();
        return;
    }
    SocketIoBinaryAssembler assembler;
    if (assembler.Start(std::move(*decoded.value)))
        std::abort();
    std::optional<SocketIoPacket> again;
    for (auto& attachment : encoded.attachments)
        again = assembler.Add(std::move(attachment));
    if (!again || again->data != whole.data)
        std::abort();
}

void Convert(const SocketIoPacket& packet)
{
    if (!packet.HasData())
        return;
    SocketIoValue value = SocketIoJson::ToValue(packet.data);
    auto text = value.ToJson();
    if (!SocketIoValue::FromJson(text))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t textEnd = input.find('\xff');
    auto decoded = SocketIoCodec::Decode(input.substr(0, textEnd));
    if (!decoded)
        return 0;
    SocketIoPacket& packet = *decoded.value;
    bool binary = packet.type == SocketIoType::BinaryEvent || packet.type == SocketIoType::BinaryAck;
    if (!binary || packet.attachments == 0) {
        CheckRoundTrip(packet);
        Convert(packet);
        return 0;
    }
    SocketIoBinaryAssembler assembler;
    if (assembler.Start(std::move(packet)))
        return 0;
    std::string_view rest = textEnd == std::string_view::npos ? std::string_view() : input.substr(textEnd + 1);
    while (assembler.Pending() && !rest.empty()) {
        std::size_t end = rest.find('\xff');
        auto whole = assembler.Add(std::string(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (whole) {
            Convert(*whole);
            CheckBinaryRoundTrip(*whole);
        }
    }
    return 0;
}
