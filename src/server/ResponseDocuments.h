#pragma once

#include "src/plugin/Expected.h"
#include "src/server/ServerRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// What the app reads from each of the server's response bodies. A reader
// never throws: a body that is not JSON, a "data" of the wrong kind or a
// record field of the wrong type is a failed read, whose text says what was
// wrong; the callers decide what a failed read means.
struct ResponseDocuments {
    using Themes = std::map<std::string, std::shared_ptr<Theme>>;

    // Current theme: leading "[" and trailing "]" are dropped first; a body
    // whose "data" is empty gives no theme (a null pointer).
    static plugin::Expected<std::shared_ptr<Theme>> CurrentTheme(std::string_view body);
    // Token check: the device in "data", or none when "data" is empty.
    static plugin::Expected<std::optional<Device>> CheckTokenDevice(std::string_view body);
    // Account content: every non-empty element of "data"."themes", by name
    // (a later theme with the same name replaces an earlier one).
    static plugin::Expected<Themes> ContentThemes(std::string_view content);
    // Account content: the account in "data"; none for an empty content or
    // an empty top object.
    static plugin::Expected<std::shared_ptr<User>> ContentUser(std::string_view content);
    // Themes of the account: the array in "data".
    static plugin::Expected<std::vector<Theme>> AccountThemes(std::string_view body);
};

} // namespace pagelift
