/*
 * Sample records for tests of storage and byte forms. Each gives its name and a tuple that pairs
 * field names with members, which is how generic code can walk a record without knowing its type.
 */
#pragma once

#include "src/plugin/Record.h"
#include "src/plugin/Vector3.h"

#include <string>
#include <tuple>
#include <vector>

namespace pagelift::plugin::test {

// A panel layout: nested vectors, as the layout files hold them.
struct PanelLayout {
    static constexpr std::string_view RecordName = "PanelLayout";
    data::Vector2 AnchorMin { 0, 1 };
    data::Vector2 Size { 1920, 1080 };
    data::Vector3 Rotation;
    static constexpr auto Fields()
    {
        return std::tuple { Field { "AnchorMin", &PanelLayout::AnchorMin }, Field { "Size", &PanelLayout::Size },
            Field { "Rotation", &PanelLayout::Rotation } };
    }
};

// A record with every kind of field the storage forms handle.
struct PlayerCard {
    static constexpr std::string_view RecordName = "PlayerCard";
    // This full name is what ends up in stored headers and bytes, and tests compare it literally.
    static constexpr std::string_view RecordFullName = "Pagelift.Test.PlayerCard";
    std::string name = "guest";
    int score = 7;
    float ratio = 0.5f;
    bool active = true;
    data::Vector2 place { 1, 2 };
    std::vector<int> marks;
    // The order and number of the fields matter: a stored header lists the names in this order and
    // counts six.
    static constexpr auto Fields()
    {
        return std::tuple { Field { "name", &PlayerCard::name }, Field { "score", &PlayerCard::score },
            Field { "ratio", &PlayerCard::ratio }, Field { "active", &PlayerCard::active },
            Field { "place", &PlayerCard::place }, Field { "marks", &PlayerCard::marks } };
    }
    // Compares every member, so a test can tell a read that fell back to defaults by comparing
    // with PlayerCard {}.
    bool operator==(const PlayerCard&) const = default;
};

} // namespace pagelift::plugin::test
