#pragma once

#include <string>
#include <string_view>

namespace pagelift::plugin::utf8text {

// Code points of UTF-8 text; each malformed byte gives U+FFFD.
std::u32string Decode(std::string_view text);

// Appends the UTF-8 of `point`; surrogates and values past U+10FFFF give
// U+FFFD.
void Append(std::string& out, char32_t point);

std::string Encode(std::u32string_view points);

} // namespace pagelift::plugin::utf8text
