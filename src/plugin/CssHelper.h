#pragma once

#include "src/plugin/FontIcons.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace pagelift::plugin {

// Reads an icon font's style sheet: every ".name:before { content: "\fXXX" }"
// rule gives the icon `name` with code XXX; selectors that share one rule
// (".a:before, .b:before { ... }") all get its code.
class CssHelper {
public:
    static constexpr std::string_view TAG = "CssHelper";

    // None for empty text.
    static std::optional<FontIcons> Css2FontIcons(std::string_view sheet);
    // None, with a log line, when the file cannot be read.
    static std::optional<FontIcons> ReadFile(const std::filesystem::path& file);
};

} // namespace pagelift::plugin
