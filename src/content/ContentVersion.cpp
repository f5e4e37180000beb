/*
 * Turns version texts into comparable numbers, and falls back to comparing plain text where a text
 * cannot be read. Equal and RanksAbove both go through Parse, so they agree on what counts as a
 * version.
 */
#include "src/content/ContentVersion.h"

#include <charconv>
#include <limits>

namespace pagelift {

namespace {

constexpr std::int64_t maxPart = std::numeric_limits<std::int32_t>::max();

std::optional<std::int64_t> ReadNumber(std::string_view digits)
{
    // Allowing digits only also rejects a minus sign, which from_chars would accept; no parsed
    // part can then collide with the absent value -1.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Numbers too long for 64 bits give an error, and 2147483648 fails the limit by one.
    if (error != std::errc() || end != digits.data() + digits.size() || value > maxPart)
        return std::nullopt;
    return value;
}

std::string_view TrimSpaces(std::string_view text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::optional<ContentVersion> ContentVersion::Parse(std::string_view text)
{
    std::string_view whole = TrimSpaces(text);
    if (whole.starts_with('+'))
        whole.remove_prefix(1);
    if (auto number = ReadNumber(whole)) {
        ContentVersion version;
        version.major_ = *number;
        // Build is set to 0 while revision stays absent, so "7" equals "7.0.0" but not "7.0".
        version.build_ = 0;
        return version;
    }
    std::vector<std::int64_t> parts;
    for (std::size_t start = 0;;) {
        auto point = text.find('.', start);
        // Reads the untrimmed text, so " 1.2" and "+1.2" fail although " 7" and "+7" succeed. "1."
        // fails too, on its empty last part.
        auto part = ReadNumber(text.substr(start, point == std::string_view::npos ? std::string_view::npos : point - start));
        if (!part)
            return std::nullopt;
        parts.push_back(*part);
        if (point == std::string_view::npos)
            break;
        start = point + 1;
    }
    if (parts.size() < 2 || parts.size() > 4)
        return std::nullopt;
    ContentVersion version;
    version.major_ = parts[0];
    version.minor_ = parts[1];
    if (parts.size() > 2)
        version.build_ = parts[2];
    if (parts.size() > 3)
        version.revision_ = parts[3];
    return version;
}

bool ContentVersion::Equal(std::string_view a, std::string_view b)
{
    auto first = Parse(a);
    auto second = Parse(b);
    if (first && second)
        return *first == *second;
    return !first && !second && a == b;
}

bool ContentVersion::RanksAbove(std::string_view a, std::string_view b)
{
    auto first = Parse(a);
    auto second = Parse(b);
    if (first && second)
        return *first > *second;
    // Also used when only one text is a version: "beta" ranks above "10" because 'b' sorts after
    // '1'.
    return a > b;
}

} // namespace pagelift
