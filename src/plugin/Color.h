#pragma once

#include "src/plugin/Vector4.h"

namespace pagelift::plugin::data {

// A colour as records store it: channels from 0 to 255 in x, y, z and a.
// The engine's colours are glm::vec4 with channels from 0 to 1.
class Color : public Vector4 {
public:
    static constexpr std::string_view RecordName = "Color";
    static constexpr std::string_view RecordFullName = "Vorn.Plugin.Data.Color";

    Color() = default;
    Color(float x, float y, float z, float a)
        : Vector4(x, y, z, a)
    {
    }
    static Color FromEngine(const glm::vec4& colour)
    {
        return Color(colour.r * 255, colour.g * 255, colour.b * 255, colour.a * 255);
    }

    static constexpr auto Fields() { return Vector4::Fields(); }

    glm::vec4 to4() const { return glm::vec4(x, y, z, a) / 255.0f; }
    glm::vec4 toColor() const { return to4(); }
};

} // namespace pagelift::plugin::data
