// Engine.IO frames and polling bodies from a hostile server. The first byte
// picks what the rest is read as (its high bit: a binary polling body). Whatever decodes must encode to something
// that decodes to the same packets.
#include "engine/net/socketio-codec/EngineIoCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace pagelift;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto revision = (data[0] & 1) ? EngineIoRevision::V3 : EngineIoRevision::V4;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    // The high bit: a binary polling body, which re-encodes as a text one.
    if (data[0] & 0x80) {
        auto packets = EngineIoCodec::DecodeBinaryPayload(input);
        if (!packets || packets.value->empty())
            return 0;
        auto again = EngineIoCodec::DecodePayload(EngineIoCodec::EncodePayload(*packets.value, EngineIoRevision::V3), EngineIoRevision::V3);
        if (!again || *again.value != *packets.value)
            std::abort();
        return 0;
    }
    switch ((data[0] >> 1) % 3) {
    case 0: {
        auto packets = EngineIoCodec::DecodePayload(input, revision);
        if (!packets)
            return 0;
        auto again = EngineIoCodec::DecodePayload(EngineIoCodec::EncodePayload(*packets.value, revision), revision);
        if (!packets.value->empty() && (!again || *again.value != *packets.value))
            std::abort();
        return 0;
    }
    case 1: {
        auto packet = EngineIoCodec::DecodeTextFrame(input);
        if (packet && EngineIoCodec::EncodeTextFrame(*packet.value) != input)
            std::abort();
        return 0;
    }
    default: {
        auto packet = EngineIoCodec::DecodeBinaryFrame(input, revision);
        if (packet && EngineIoCodec::EncodeBinaryFrame(*packet.value, revision) != input)
            std::abort();
        return 0;
    }
    }
}
