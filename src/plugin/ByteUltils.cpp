/*
 * Turns bytes into hex text and packs bits into bytes.
 */
#include "src/plugin/ByteUltils.h"

namespace pagelift::plugin {

std::string ByteUltils::ConvertByteToHexString(std::span<const std::uint8_t> sendData)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(sendData.size() * 2);
    for (std::uint8_t byte : sendData) {
        // The high half goes first: 0x3F gives "3F".
        out += Hex[byte >> 4];
        out += Hex[byte & 0xF];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ByteUltils::ToByteArray(const std::vector<bool>& bits)
{
    // An empty list passes and gives no bytes.
    if (bits.size() % 8 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(bits.size() / 8, 0);
    // Bit 9 lands in byte 1 (9 / 8) with value 2 (1 << 1).
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            bytes[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return bytes;
}

} // namespace pagelift::plugin
