/*
 * A pair of floats that can be stored as a record and converted from a glm vector.
 */
#pragma once

#include "src/plugin/Record.h"
#include "src/plugin/RecordText.h"

#include <glm/vec2.hpp>

#include <string>
#include <tuple>

namespace pagelift::plugin::data {

// A 2D vector as records store it.
class Vector2 {
public:
    static constexpr std::string_view RecordName = "Vector2";
    static constexpr std::string_view RecordFullName = "Vorn.Plugin.Data.Vector2";

    float x = 0;
    float y = 0;

    Vector2() = default;
    Vector2(float x, float y)
        : x(x)
        , y(y)
    {
    }
    explicit Vector2(const glm::vec2& v)
        : Vector2(v.x, v.y)
    {
    }

    // TypedPrefs builds entry keys from these names, so renaming one cuts it off from values
    // already saved.
    static constexpr auto Fields() { return std::tuple { Field { "x", &Vector2::x }, Field { "y", &Vector2::y } }; }

    // Compares exactly, without tolerance; a NaN makes a vector unequal even to itself.
    bool operator==(const Vector2&) const = default;
    std::string ToString() const { return FormatFloatList({ x, y }); }
};

} // namespace pagelift::plugin::data
