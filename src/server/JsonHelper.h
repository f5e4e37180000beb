#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace pagelift {

// The two checks every reader of the server's JSON uses.
struct JsonHelper {
    // True for an absent token (nullptr), a JSON null, an empty array, an
    // object without members or an empty string; false for numbers, booleans
    // and anything with content.
    static bool IsNullOrEmpty(const nlohmann::json* token);

    // The text, trimmed, must look like an object or an array and then parse
    // as JSON. A parse failure is written to the console and gives false.
    static bool IsValidJson(std::string_view text);
};

} // namespace pagelift
