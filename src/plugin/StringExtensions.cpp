#include "src/plugin/StringExtensions.h"

#include "engine/gfx/Utf8.h"

#include <openssl/evp.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstdio>

namespace pagelift::plugin {

namespace {

void AppendEscape(std::string& out, unsigned unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

std::optional<unsigned> HexUnit(std::string_view digits)
{
    unsigned value = 0;
    for (char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

bool IsAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The four characters after "\u" at `at`, when they match [a-zA-Z0-9]{4}.
std::optional<std::string_view> EscapeDigits(std::string_view value, std::size_t at)
{
    // `at` may equal the size but not exceed it, where compare throws. The decoder keeps to this
    // by advancing six only after a full match.
    if (value.compare(at, 2, "\\u") != 0 || at + 6 > value.size())
        return std::nullopt;
    const std::string_view digits = value.substr(at + 2, 4);
    for (char c : digits)
        if (!IsAlphanumeric(c))
            return std::nullopt;
    return digits;
}

} // namespace

std::vector<std::uint8_t> StringExtensions::toBytes(std::string_view data, TextEncoding encoding)
{
    std::vector<std::uint8_t> bytes;
    // Copied without decoding, so malformed sequences pass through unchanged.
    if (encoding == TextEncoding::Utf8)
        return { data.begin(), data.end() };
    for (char32_t point : Utf8::DecodeAll(data)) {
        if (encoding == TextEncoding::Ascii) {
            // One "?" per code point, not per byte: a two-byte "é" becomes a single "?".
            bytes.push_back(point < 0x80 ? static_cast<std::uint8_t>(point) : '?');
            continue;
        }
        // The remaining encoding is UTF-16 with the low byte first and no byte order mark.
        auto pushUnit = [&](unsigned unit) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        };
        // U+1F600 less 0x10000 is 0xF600; its top bits 0x3D give 0xD83D and its low ten bits 0x200
        // give 0xDE00, stored as 3D D8 00 DE.
        if (point >= 0x10000) {
            pushUnit(0xD800 + ((point - 0x10000) >> 10));
            pushUnit(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            pushUnit(point);
        }
    }
    return bytes;
}

std::string StringExtensions::md5(std::string_view input)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the 16 digest bytes become 32 lowercase digits in the usual order.
        out += Hex[digest[i] >> 4];
        out += Hex[digest[i] & 0xF];
    }
    return out;
}

std::string StringExtensions::Clone(std::string_view data, double time)
{
    const std::u32string points = Utf8::DecodeAll(data);
    // nearbyint rounds halves to even under the default rounding mode.
    const double target = std::nearbyint(static_cast<double>(points.size()) * time);
    // Written as a negated comparison so that a NaN target also returns the text unchanged. A
    // factor of 1 or less does not shorten the text.
    if (points.empty() || !(target > static_cast<double>(points.size())))
        return std::string(data);
    std::u32string out;
    const auto length = static_cast<std::size_t>(target);
    // Repeats from the start until the length is reached: "abc" with 1.5 has a target of 4.5,
    // rounded to 4, and gives "abca".
    for (std::size_t i = 0; i < length; ++i)
        out += points[i % points.size()];
    return Utf8::Encode(out);
}

std::istringstream StringExtensions::GenerateStreamFromString(std::string_view s)
{
    // The stream holds its own copy, so `s` need not outlive the call.
    return std::istringstream(std::string(s));
}

Expected<IpEndPoint> StringExtensions::IPEndPoint(std::string_view endPoint)
{
    const auto colon = endPoint.find(':');
    // Exactly one colon is allowed, which also rules out IPv6 addresses.
    if (colon == std::string_view::npos || endPoint.find(':', colon + 1) != std::string_view::npos)
        return Expected<IpEndPoint>::Failure("Invalid endpoint format");
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string address(endPoint.substr(0, colon));
    const std::string_view port = endPoint.substr(colon + 1);
    in_addr parsed {};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return Expected<IpEndPoint>::Failure("Invalid ip-adress");
    // Digits only, and a number a port can be.
    unsigned long number = 0;
    for (char c : port) {
        // Testing the size before each further digit keeps `number` at 655359 or below, so a long
        // run of digits cannot overflow.
        if (c < '0' || c > '9' || number > 65535)
            return Expected<IpEndPoint>::Failure("Invalid port");
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    // Catches what the loop lets through: an empty port, and an excess that comes with the last
    // digit, as in "65536".
    if (port.empty() || number > 65535)
        return Expected<IpEndPoint>::Failure("Invalid port");
    return IpEndPoint { address, static_cast<std::uint16_t>(number) };
}

std::string StringExtensions::toFileName(std::string_view url)
{
    // Without a separator the whole text is the name; a text ending in one gives an empty name.
    const auto last = url.find_last_of(" \\/");
    return std::string(last == std::string_view::npos ? url : url.substr(last + 1));
}

std::string StringExtensions::toIP(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons, so it ends at the bracket, which is kept. Without a
    // closing bracket the result is empty.
    if (rest.starts_with('['))
        return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

std::string StringExtensions::EncodeNonAsciiCharacters(std::string_view value)
{
    std::string out;
    for (char32_t point : Utf8::DecodeAll(value)) {
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x10000) {
            AppendEscape(out, point);
        } else {
            AppendEscape(out, 0xD800 + ((point - 0x10000) >> 10));
            AppendEscape(out, 0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string StringExtensions::DecodeEncodedNonAsciiCharacters(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        const auto digits = EscapeDigits(value, i);
        const auto unit = digits ? HexUnit(*digits) : std::nullopt;
        if (!unit) {
            // Anything that is not a complete escape is copied byte by byte, so UTF-8 already in
            // the text survives.
            out += value[i++];
            continue;
        }
        i += 6;
        char32_t point = *unit;
        if (point >= 0xD800 && point <= 0xDBFF) {
            // `i` already stands behind the high surrogate, so its partner must follow directly.
            const auto lowDigits = EscapeDigits(value, i);
            const auto low = lowDigits ? HexUnit(*lowDigits) : std::nullopt;
            // Only a true low surrogate is consumed. Any other escape is left for the next round
            // to decode by itself.
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
                point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
                i += 6;
            }
        }
        Utf8::Append(out, point);
    }
    return out;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly, so "É" and "é" differ.
// Equal sizes, checked first, keep b[i] in range.
bool StringExtensions::EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace pagelift::plugin
