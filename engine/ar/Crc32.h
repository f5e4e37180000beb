#pragma once

#include <cstdint>
#include <span>

namespace pagelift {

// The CRC-32 of zip and PNG (reflected polynomial 0xEDB88320): it guards the
// target data file against truncation and bit rot, not against tampering.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

} // namespace pagelift
