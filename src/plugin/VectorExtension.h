#pragma once

#include "src/plugin/Color.h"
#include "src/plugin/Vector4.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace pagelift::plugin {

// Engine vectors (glm) and their record forms.
class VectorExtension {
public:
    // Degrees from p1 to p2, 0 to 180, negative when p2 lies clockwise of p1;
    // 0 when either has no length.
    static float AngleBetween(const glm::vec2& p1, const glm::vec2& p2);

    static glm::vec2 setX(glm::vec2 v, float x) { return { x, v.y }; }
    static glm::vec2 setY(glm::vec2 v, float y) { return { v.x, y }; }
    static glm::vec3 setY(glm::vec3 vec, float y) { return { vec.x, y, vec.z }; }
    static glm::vec3 setZ(glm::vec3 vec, float z) { return { vec.x, vec.y, z }; }
    static glm::vec3 to3(glm::vec2 vec, float z) { return { vec.x, vec.y, z }; }

    static data::Vector2 toSerializable(const glm::vec2& v) { return data::Vector2(v); }
    static data::Vector3 toSerializable(const glm::vec3& v) { return data::Vector3(v); }
    // A 4D vector or a colour, channels as they are (r, g, b, a into x, y, z, a).
    static data::Vector4 toSerializable(const glm::vec4& v) { return data::Vector4(v); }

    // A missing record gives the zero vector.
    static glm::vec2 to2(const data::Vector2* v) { return v ? glm::vec2(v->x, v->y) : glm::vec2(0); }
    static glm::vec3 to3(const data::Vector3* v) { return v ? glm::vec3(v->x, v->y, v->z) : glm::vec3(0); }
    static glm::vec4 to4(const data::Vector4* v) { return v ? glm::vec4(v->x, v->y, v->z, v->a) : glm::vec4(0); }
    // The colour of a record, unscaled; a missing record gives opaque black.
    static glm::vec4 toColor(const data::Vector4* v) { return v ? to4(v) : glm::vec4(0, 0, 0, 1); }
};

} // namespace pagelift::plugin
