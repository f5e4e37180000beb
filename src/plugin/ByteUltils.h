#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pagelift::plugin {

class ByteUltils {
public:
    // Two uppercase hex digits a byte, no separators.
    static std::string ConvertByteToHexString(std::span<const std::uint8_t> sendData);

    // Eight bits a byte, the first bit in the lowest bit of the first byte;
    // none when the count is not a multiple of 8.
    static std::optional<std::vector<std::uint8_t>> ToByteArray(const std::vector<bool>& bits);
};

} // namespace pagelift::plugin
