/*
 * Two stateless checks on the server's JSON: one tells whether a parsed token has content, the
 * other whether a raw text is an object or array that parses.
 */
#include "src/server/JsonHelper.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace pagelift {

namespace {

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    // For " {} " first is 1 and last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, last - first + 1);
}

} // namespace

bool JsonHelper::IsNullOrEmpty(const nlohmann::json* token)
{
    if (!token || token->is_null())
        return true;
    if (token->is_array() || token->is_object())
        return token->empty();
    if (token->is_string())
        return token->get_ref<const std::string&>().empty();
    return false;
}

bool JsonHelper::IsValidJson(std::string_view text)
{
    std::string_view trimmed = Trim(text);
    // A bare 12 or "abc" is valid JSON but has neither shape, so it is turned away before the
    // parser runs.
    const bool objectShape = trimmed.starts_with('{') && trimmed.ends_with('}');
    const bool arrayShape = trimmed.starts_with('[') && trimmed.ends_with(']');
    if (!objectShape && !arrayShape)
        return false;
    try {
        nlohmann::json parsed = nlohmann::json::parse(trimmed);
        return !parsed.is_discarded();
    } catch (const nlohmann::json::parse_error& error) {
        std::printf("%s\n", error.what());
        return false;
    }
}

} // namespace pagelift
