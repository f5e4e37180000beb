#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pagelift::utf8 {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValid(std::string_view text);

// Length in UTF-16 code units, the unit in which Engine.IO 3 counts payload
// lengths; nullopt for malformed UTF-8.
std::optional<std::size_t> Utf16Length(std::string_view text);

// Byte count of the longest prefix of `text` that holds `units` UTF-16 code
// units; nullopt when the text is malformed, too short, or the count would
// split a surrogate pair.
std::optional<std::size_t> PrefixBytesForUtf16Units(std::string_view text, std::size_t units);

} // namespace pagelift::utf8
