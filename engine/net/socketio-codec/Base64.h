#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pagelift::base64 {

std::string Encode(std::string_view bytes);

// Strict: only the standard alphabet, length a multiple of four, padding at the
// end only. Anything else is refused rather than half decoded.
std::optional<std::string> Decode(std::string_view text);

} // namespace pagelift::base64
