#pragma once

#include "src/plugin/Record.h"
#include "src/plugin/Vector2.h"
#include "src/plugin/Vector3.h"

#include <string_view>
#include <tuple>

namespace pagelift {

// A panel's layout as its layout file holds it: anchors, pivot, position and
// size of its RectTransform, then its local scale and rotation (Euler
// angles in degrees). The defaults fill a 1920x1080 canvas from its top-left.
struct RectSize {
    static constexpr std::string_view RecordName = "RectSize";

    plugin::data::Vector2 AnchorMin { 0.0f, 1.0f };
    plugin::data::Vector2 AnchorMax { 0.0f, 1.0f };
    plugin::data::Vector2 Pivot { 0.0f, 1.0f };
    plugin::data::Vector2 Position { 0.0f, 0.0f };
    plugin::data::Vector2 Size { 1920.0f, 1080.0f };
    plugin::data::Vector3 Scale { 1.0f, 1.0f, 1.0f };
    plugin::data::Vector3 Rotation { 0.0f, 0.0f, 0.0f };

    static constexpr auto Fields()
    {
        using plugin::Field;
        return std::tuple { Field { "AnchorMin", &RectSize::AnchorMin }, Field { "AnchorMax", &RectSize::AnchorMax },
            Field { "Pivot", &RectSize::Pivot }, Field { "Position", &RectSize::Position },
            Field { "Size", &RectSize::Size }, Field { "Scale", &RectSize::Scale },
            Field { "Rotation", &RectSize::Rotation } };
    }
};

} // namespace pagelift
