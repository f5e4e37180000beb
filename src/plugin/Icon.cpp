/*
 * Turns an icon's stored hex digits into the UTF-8 text of its glyph.
 */
#include "src/plugin/Icon.h"

#include "engine/gfx/Utf8.h"

#include <charconv>

namespace pagelift::plugin {

std::string Icon::Code() const
{
    if (code.empty())
        return code;
    const std::string digits = "f" + code;
    unsigned long point = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), point, 16);
    // The whole text must be hex and name a code point outside the surrogates: "015" gives U+F015,
    // "01g" gives an empty string.
    if (result.ec != std::errc {} || result.ptr != digits.data() + digits.size() || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {};
    std::string glyph;
    Utf8::Append(glyph, static_cast<char32_t>(point));
    return glyph;
}

} // namespace pagelift::plugin
