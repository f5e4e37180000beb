/*
 * Converts between UTF-8 bytes and code points. Decode holds the rules for reading; DecodeAll and
 * Length both step with it, so they split damaged text at the same places. Append holds the rules
 * for writing, and Encode calls it per code point.
 */
#include "engine/gfx/Utf8.h"

namespace pagelift {

// `offset` must lie inside `text`, since the lead byte is read unchecked.
char32_t Utf8::Decode(std::string_view text, std::size_t offset, std::size_t& next)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Set first, so that each early return below moves on by one byte.
    next = offset + 1;
    const unsigned char lead = byte(offset);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t codepoint = 0;
    char32_t smallest = 0;
    // The lead byte's top bits tell how many bytes follow. For E2 82 AC, E2 leaves 2 with two to
    // follow, 82 makes it 0x82 and AC makes it 0x20AC.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, codepoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, codepoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, codepoint = lead & 0x07, smallest = 0x10000;
    } else {
        return Replacement;
    }
    if (offset + extra >= text.size())
        return Replacement;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char follow = byte(offset + i);
        if ((follow & 0xC0) != 0x80)
            return Replacement;
        codepoint = (codepoint << 6) | (follow & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    if (codepoint < smallest || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return Replacement;
    next = offset + extra + 1;
    return codepoint;
}

void Utf8::Append(std::string& text, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = Replacement;
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    } else {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

std::u32string Utf8::DecodeAll(std::string_view text)
{
    std::u32string out;
    // Passing i twice works because `offset` is a copy, while `next` writes the new position back
    // to i.
    for (std::size_t i = 0; i < text.size();)
        out += Decode(text, i, i);
    return out;
}

std::string Utf8::Encode(std::u32string_view codepoints)
{
    std::string out;
    for (char32_t c : codepoints)
        Append(out, c);
    return out;
}

std::size_t Utf8::Previous(std::string_view text, std::size_t offset)
{
    if (offset == 0)
        return 0;
    std::size_t i = offset - 1;
    // At most three continuation bytes are stepped over: from the end of 61 E2 82 AC, i goes 3, 2,
    // 1 and stops at E2.
    while (i > 0 && offset - i < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// A cut-off E2 82 counts as 2, one for each byte.
std::size_t Utf8::Length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        Decode(text, i, i);
    return count;
}

} // namespace pagelift
