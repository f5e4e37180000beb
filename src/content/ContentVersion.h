#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// A content version text read as a version value: major and minor, with
// build and revision that may be absent. "7" (a whole number, spaces and a
// leading plus allowed) reads as 7.0.0; otherwise two to four non-negative
// whole numbers joined by points. Stored version files rely on exactly this:
// "2" equals "2.0.0" but neither "2.0" nor "2.0.0.0".
class ContentVersion {
public:
    static std::optional<ContentVersion> Parse(std::string_view text);

    // Equal when all four parts are, an absent part equalling only an absent
    // one. Texts that do not read as versions are equal only to the same text.
    static bool Equal(std::string_view a, std::string_view b);
    // Whether version text `a` ranks above `b`: by value when both read as
    // versions (10 above 9), else character by character.
    static bool RanksAbove(std::string_view a, std::string_view b);

    // Absent parts order below present ones (2.0 before 2.0.0).
    auto operator<=>(const ContentVersion&) const = default;

private:
    static constexpr std::int64_t absent = -1;
    std::int64_t major_ = 0;
    std::int64_t minor_ = 0;
    std::int64_t build_ = absent;
    std::int64_t revision_ = absent;
};

} // namespace pagelift
