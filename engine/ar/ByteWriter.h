/*
 * Builds a binary record in memory, with integers and floats all passing through U32, so the byte
 * order is decided in one place.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pagelift {

// Appends little-endian fields to a byte vector; the counterpart of ByteReader.
class ByteWriter {
public:
    void U32(std::uint32_t value)
    {
        // Shifting gives low byte first on any host: 0x01020304 is stored as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }

    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

    void F32(float value)
    {
        std::uint32_t bits;
        // Copies the bit pattern; a cast would convert the number.
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }

    void Raw(const void* data, std::size_t count)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + count);
    }

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace pagelift
