/*
 * Walks UTF-8 text one sequence at a time to check it and to convert between byte counts and
 * UTF-16 units. SequenceLength judges each sequence, and the loops step by the length it returns,
 * so its 0 must end them or they would never advance.
 */
#include "engine/net/socketio-codec/Utf8.h"

#include <cstdint>

namespace pagelift::utf8 {

namespace {

// Length in bytes of the well-formed sequence at `text[at]`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // Bounds for the second byte only. The raised minimum after 0xE0 and 0xF0 shuts out overlong
    // forms; the lowered maximum shuts out surrogates after 0xED and values above U+10FFFF after
    // 0xF4.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        std::uint8_t b = byte(at + i);
        std::uint8_t min = i == 1 ? low : 0x80;
        std::uint8_t max = i == 1 ? high : 0xBF;
        if (b < min || b > max)
            return 0;
    }
    return length;
}

} // namespace

bool IsValid(std::string_view text)
{
    return Utf16Length(text).has_value();
}

std::optional<std::size_t> Utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = SequenceLength(text, at);
        if (length == 0)
            return std::nullopt;
        units += length == 4 ? 2 : 1;
        at += length;
    }
    return units;
}

std::optional<std::size_t> PrefixBytesForUtf16Units(std::string_view text, std::size_t units)
{
    std::size_t at = 0;
    while (units > 0) {
        if (at >= text.size())
            return std::nullopt;
        std::size_t length = SequenceLength(text, at);
        std::size_t cost = length == 4 ? 2 : 1;
        // With one unit left, a four-byte sequence costs 2 and is refused, which also keeps the
        // unsigned count from wrapping.
        if (length == 0 || cost > units)
            return std::nullopt;
        units -= cost;
        at += length;
    }
    return at;
}

} // namespace pagelift::utf8
