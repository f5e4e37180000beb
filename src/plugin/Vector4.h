/*
 * Adds a fourth float to Vector3, named a, which takes the w of a glm vector.
 */
#pragma once

#include "src/plugin/Vector3.h"

#include <glm/vec4.hpp>

namespace pagelift::plugin::data {

class Vector4 : public Vector3 {
public:
    static constexpr std::string_view RecordName = "Vector4";
    static constexpr std::string_view RecordFullName = "Vorn.Plugin.Data.Vector4";

    // A default vector is (0, 0, 0, 1). TypedPrefs::Get still reads a missing entry as 0, not as
    // this 1.
    float a = 1;

    Vector4() = default;
    Vector4(float x, float y, float z, float a)
        : Vector3(x, y, z)
        , a(a)
    {
    }
    explicit Vector4(const glm::vec4& v)
        : Vector4(v.x, v.y, v.z, v.w)
    {
    }

    static constexpr auto Fields()
    {
        return std::tuple_cat(Vector3::Fields(), std::tuple { Field { "a", &Vector4::a } });
    }

    bool operator==(const Vector4&) const = default;
    std::string ToString() const { return FormatFloatList({ x, y, z, a }); }
};

} // namespace pagelift::plugin::data
