#pragma once

#include <string>

namespace pagelift::plugin {

// One icon of an icon font: its name ("fa-home") and the hex digits of its
// character code after the leading "f" ("015" for U+F015).
struct Icon {
    std::string index;
    std::string code;

    Icon() = default;
    explicit Icon(std::string name, std::string code = {})
        : index(std::move(name))
        , code(std::move(code))
    {
    }

    static Icon None() { return {}; }

    // The glyph: the UTF-8 of the character "f" + code read as hex; `code` as
    // it is when empty, and empty when it does not read as a character.
    std::string Code() const;
    // "&#x" + code, for markup.
    std::string Hex() const { return "&#x" + code; }
    std::string ToString() const { return "Icon[index=" + index + ",code=" + code + "]"; }

    bool hasIndex() const { return !index.empty(); }
    bool hasCode() const { return !code.empty(); }
    static bool IsNullOrEmpty(const Icon& icon) { return !icon.hasIndex() || !icon.hasCode(); }
    static bool IsNull(const Icon& icon) { return !icon.hasIndex(); }

    bool operator==(const Icon&) const = default;
};

} // namespace pagelift::plugin
