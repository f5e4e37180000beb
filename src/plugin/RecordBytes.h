#pragma once

#include "src/plugin/Expected.h"
#include "src/plugin/RecordNode.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pagelift::plugin {

// A record's tree with the full name of its type, as bytes: the binary form
// of the in-house library. Layout, version 1:
//
//   "PLRB", version byte 1, type name, then the root node;
//   node = kind byte, name, text, child count, children;
//   names, texts and counts are an unsigned LEB128 length or number, then
//   the UTF-8 bytes.
//
// Readers check every length against what is left, so damaged bytes fail
// instead of reading past the end.
struct StoredRecord {
    std::string typeName;
    RecordNode root;
};

class RecordBytes {
public:
    static constexpr std::uint8_t Version = 1;

    static std::vector<std::uint8_t> Write(const StoredRecord& record);
    static Expected<StoredRecord> Read(std::span<const std::uint8_t> bytes);
};

} // namespace pagelift::plugin
