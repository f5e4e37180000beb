#pragma once

#include "src/server/ServerRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// What the app reads from each of the server's response bodies. Every reader
// throws (nlohmann::json::exception) when the document is malformed; the
// callers decide what a failed read means.
struct ResponseDocuments {
    // Current theme: leading "[" and trailing "]" are dropped first; a body
    // whose "data" is empty gives no theme.
    static std::shared_ptr<Theme> CurrentTheme(std::string_view body);
    // Token check: the device in "data", or none when "data" is empty.
    static std::optional<Device> CheckTokenDevice(std::string_view body);
    // Account content: every non-empty element of "data"."themes", by name
    // (a later theme with the same name replaces an earlier one).
    static std::map<std::string, std::shared_ptr<Theme>> ContentThemes(std::string_view content);
    // Account content: the account in "data"; none for an empty content or
    // an empty top object.
    static std::shared_ptr<User> ContentUser(std::string_view content);
    // Themes of the account: the array in "data".
    static std::vector<Theme> AccountThemes(std::string_view body);
};

} // namespace pagelift
