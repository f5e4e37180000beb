#pragma once

#include "src/plugin/EnumNames.h"
#include "src/plugin/Expected.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift::plugin {

enum class TextEncoding { Utf8, Utf16LittleEndian, Ascii };

// An IPv4 address and a port.
struct IpEndPoint {
    std::string address;
    std::uint16_t port = 0;
    bool operator==(const IpEndPoint&) const = default;
};

// Text helpers of the in-house library. Texts are UTF-8; "characters" are
// Unicode code points.
class StringExtensions {
public:
    // The bytes of `data` in `encoding`; Ascii writes "?" for what it lacks.
    static std::vector<std::uint8_t> toBytes(std::string_view data, TextEncoding encoding = TextEncoding::Utf8);

    // MD5 of the UTF-8 bytes: 32 lowercase hex digits.
    static std::string md5(std::string_view input);

    // Lengthens `data` to round(length x time) characters (halves to even) by
    // repeating it from its first character; never shortens it.
    static std::string Clone(std::string_view data, double time);

    static std::istringstream GenerateStreamFromString(std::string_view s);

    // "address:port"; fails with "Invalid endpoint format", "Invalid ip-adress"
    // or "Invalid port".
    static Expected<IpEndPoint> IPEndPoint(std::string_view endPoint);

    // The part after the last space, "\" or "/".
    static std::string toFileName(std::string_view url);
    // The host of a URL ("" when the text is no URL with a host).
    static std::string toIP(std::string_view url);

    // Every character from U+0080 up as "\u" and four lowercase hex digits
    // (characters beyond U+FFFF as their two UTF-16 halves).
    static std::string EncodeNonAsciiCharacters(std::string_view value);
    // The reverse: each "\u" and four hex digits becomes its character; a
    // pair of halves becomes one character, a lone half U+FFFD; "\u" with
    // other letters stays as it is.
    static std::string DecodeEncodedNonAsciiCharacters(std::string_view value);

    // `value` read as a name of T, ignoring case; `defaultValue` otherwise.
    template <NamedEnum T>
    static T ToEnum(std::string_view value, T defaultValue)
    {
        for (const auto& [name, entry] : EnumNames(defaultValue))
            if (EqualsIgnoringCase(name, value))
                return entry;
        return defaultValue;
    }

    static bool EqualsIgnoringCase(std::string_view a, std::string_view b);
};

} // namespace pagelift::plugin
