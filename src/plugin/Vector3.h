/*
 * Adds a third float to Vector2 and extends its record description to match.
 */
#pragma once

#include "src/plugin/Vector2.h"

#include <glm/vec3.hpp>

namespace pagelift::plugin::data {

class Vector3 : public Vector2 {
public:
    static constexpr std::string_view RecordName = "Vector3";
    static constexpr std::string_view RecordFullName = "Vorn.Plugin.Data.Vector3";

    float z = 0;

    Vector3() = default;
    Vector3(float x, float y, float z)
        : Vector2(x, y)
        , z(z)
    {
    }
    explicit Vector3(const glm::vec3& v)
        : Vector3(v.x, v.y, v.z)
    {
    }

    // Hides the Vector2 version and puts the inherited fields first, giving x, y, z. A member left
    // out here would not be stored.
    static constexpr auto Fields()
    {
        return std::tuple_cat(Vector2::Fields(), std::tuple { Field { "z", &Vector3::z } });
    }

    // The defaulted comparison covers the Vector2 part as well as z.
    bool operator==(const Vector3&) const = default;
    std::string ToString() const { return FormatFloatList({ x, y, z }); }
};

} // namespace pagelift::plugin::data
