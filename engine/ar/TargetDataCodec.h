#pragma once

#include "engine/ar/TargetDatabase.h"

#include <span>
#include <string>
#include <vector>

namespace pagelift {

// The binary "database.dat": an 8-byte magic, the format version, the total
// file length, the targets, and a CRC-32 of everything before it.
std::vector<std::uint8_t> EncodeTargetRecords(const std::vector<TargetRecord>& targets);

// Decodes and checks the file; on failure returns false with `error` set.
bool DecodeTargetRecords(std::span<const std::uint8_t> bytes, std::vector<TargetRecord>& targets, std::string& error);

} // namespace pagelift
