#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace pagelift {

// Reads little-endian fields from a byte span; a read past the end fails and
// leaves the reader failed, so a parser can check once after a group of reads.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
    std::size_t Position() const { return pos_; }

    std::uint32_t U32()
    {
        std::uint8_t b[4] = {};
        Raw(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }

    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    float F32()
    {
        const std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    bool Raw(void* out, std::size_t count)
    {
        if (!ok_ || count > bytes_.size() - pos_) {
            ok_ = false;
            return false;
        }
        if (count > 0)
            std::memcpy(out, bytes_.data() + pos_, count);
        pos_ += count;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace pagelift
