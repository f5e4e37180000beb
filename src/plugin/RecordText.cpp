/*
 * Turns numbers and bools into the text that records store, and parses such text back. The parsers
 * trim blanks first and yield nothing unless the whole remaining text is a value. Infinities and
 * NaN are handled by name around the digit conversion, in FormatFloating for writing and in
 * ParseDouble for reading.
 */
#include "src/plugin/RecordText.h"

#include "engine/core/FromChars.h"

#include <charconv>
#include <cmath>

namespace pagelift::plugin {

namespace {

// Returns a view into `text`, so it lives only as long as the caller's characters. Text of blanks
// alone gives an empty view, which the parsers refuse.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

template <class F>
std::string FormatFloating(F value)
{
    // Tested before std::to_chars, which would write "nan" and "inf" instead.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer suffices. No
    // terminator is written; the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class N>
std::optional<N> ParseNumber(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    N value {};
    const auto result = FromChars(text.data(), text.data() + text.size(), value);
    // Demanding that parsing stopped at the very end refuses trailing characters: "12abc" stops at
    // "a" and gives nothing.
    if (text.empty() || result.ec != std::errc {} || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string FormatFloat(float value) { return FormatFloating(value); }
std::string FormatFloat(double value) { return FormatFloating(value); }

std::string FormatFloatList(std::initializer_list<float> values)
{
    // Appended piece by piece: g++ 12 at -O3 falsely reports -Wrestrict on
    // "literal" + std::string&&.
    std::string text = "[";
    for (float value : values) {
        // A size above 1 means a component already follows the bracket. The values 1 and 0.5 give
        // "[1,0.5]", an empty list "[]".
        if (text.size() > 1)
            text += ',';
        text += FormatFloat(value);
    }
    text += ']';
    return text;
}

std::optional<double> ParseDouble(std::string_view text)
{
    const std::string_view trimmed = Trimmed(text);
    if (trimmed == "INF" || trimmed == "Infinity")
        return HUGE_VAL;
    if (trimmed == "-INF" || trimmed == "-Infinity")
        return -HUGE_VAL;
    if (trimmed == "NaN")
        return std::nan("");
    return ParseNumber<double>(trimmed);
}

std::optional<float> ParseFloat(std::string_view text)
{
    const std::string_view trimmed = Trimmed(text);
    // ParseDouble has a result for each of these five spellings, so the dereference holds. Other
    // text is parsed as float directly, avoiding a second rounding.
    if (trimmed == "INF" || trimmed == "-INF" || trimmed == "NaN" || trimmed == "Infinity" || trimmed == "-Infinity")
        return static_cast<float>(*ParseDouble(trimmed));
    return ParseNumber<float>(trimmed);
}

std::optional<long long> ParseInteger(std::string_view text) { return ParseNumber<long long>(text); }
std::optional<unsigned long long> ParseUnsigned(std::string_view text) { return ParseNumber<unsigned long long>(text); }

std::optional<bool> ParseBool(std::string_view text)
{
    const std::string_view trimmed = Trimmed(text);
    if (trimmed == "true" || trimmed == "True" || trimmed == "1")
        return true;
    if (trimmed == "false" || trimmed == "False" || trimmed == "0")
        return false;
    return std::nullopt;
}

} // namespace pagelift::plugin
