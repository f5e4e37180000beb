/*
 * Tests and edits sets of flags held in an enumeration: both operands become 32-bit numbers, are
 * combined bitwise, and the result is cast back.
 */
#pragma once

#include <cstdint>
#include <type_traits>

namespace pagelift::plugin {

// Flag enumerations, combined as 32-bit whole numbers.
class EnumerationExtensions {
public:
    // Needs every bit of `value`, not just one: flags 1 tested for 3 give false, flags 3 tested
    // for 1 give true. A zero `value` gives true.
    template <class T>
        requires std::is_enum_v<T>
    static bool has(T type, T value)
    {
        return (Bits(type) & Bits(value)) == Bits(value);
    }

    template <class T>
        requires std::is_enum_v<T>
    static bool Is(T type, T value)
    {
        return Bits(type) == Bits(value);
    }

    template <class T>
        requires std::is_enum_v<T>
    static T Add(T type, T value)
    {
        return static_cast<T>(Bits(type) | Bits(value));
    }

    template <class T>
        requires std::is_enum_v<T>
    static T Remove(T type, T value)
    {
        return static_cast<T>(Bits(type) & ~Bits(value));
    }

private:
    template <class T>
    static std::uint32_t Bits(T value)
    {
        // Flags must fit in 32 bits; the cast drops higher ones.
        return static_cast<std::uint32_t>(static_cast<std::underlying_type_t<T>>(value));
    }
};

} // namespace pagelift::plugin
