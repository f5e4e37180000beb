#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pagelift {

// UTF-8 text read one code point at a time. A malformed sequence (overlong
// forms, surrogates and values past U+10FFFF included) reads as U+FFFD and
// moves on by one byte, so any bytes are safe to show. The one UTF-8 decoder
// of the engine and the app.
class Utf8 {
public:
    static constexpr char32_t Replacement = 0xFFFD;

    // The code point at `offset`, and the offset after it in `next`.
    static char32_t Decode(std::string_view text, std::size_t offset, std::size_t& next);
    // A surrogate or a value past U+10FFFF is written as U+FFFD.
    static void Append(std::string& text, char32_t codepoint);
    static std::u32string DecodeAll(std::string_view text);
    static std::string Encode(std::u32string_view codepoints);
    // The offset of the code point before `offset` (0 at the start).
    static std::size_t Previous(std::string_view text, std::size_t offset);
    static std::size_t Length(std::string_view text);
};

} // namespace pagelift
