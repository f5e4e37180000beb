#pragma once

#include <charconv>
#include <type_traits>

#include <fast_float/fast_float.h>

namespace pagelift {

// Reads a number from text the way std::from_chars does: no locale, no
// leading blanks, the end of what was read in `ptr`. Floating-point values go
// through fast_float, which rounds exactly as the standard asks, because the
// C++ library of the Android NDK has no floating-point from_chars.
template <class Number>
std::from_chars_result FromChars(const char* first, const char* last, Number& value)
{
    if constexpr (std::is_floating_point_v<Number>) {
        const fast_float::from_chars_result result = fast_float::from_chars(first, last, value);
        return {result.ptr, result.ec};
    } else {
        return std::from_chars(first, last, value);
    }
}

} // namespace pagelift
