/*
 * Converts between UTF-8 bytes and code points in both directions. Decode reads a lead byte, works
 * out how many bytes follow and falls back to U+FFFD one byte at a time, while Encode feeds each
 * point through Append, which picks the byte count from the size of the value.
 */
#include "src/plugin/Utf8Text.h"

namespace pagelift::plugin::utf8text {

namespace {
constexpr char32_t Replacement = 0xFFFD;
} // namespace

// Decodes UTF-8 into code points; a malformed sequence gives U+FFFD.
std::u32string Decode(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // Catches a stray continuation byte and a sequence cut off by the end of the text, so the
        // loop below never reads past it. A final E2 82 gives two U+FFFD.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out += Replacement;
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For E2 82 AC extra is 2, the mask is
        // 0x0F and the point grows from 0x2 to 0x82 to 0x20AC.
        char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        out += ok ? point : Replacement;
        // After a bad sequence only the lead is skipped, so C3 41 gives U+FFFD and then "A".
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

void Append(std::string& out, char32_t point)
{
    if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        point = Replacement;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

std::string Encode(std::u32string_view points)
{
    std::string out;
    for (char32_t point : points)
        Append(out, point);
    return out;
}

} // namespace pagelift::plugin::utf8text
