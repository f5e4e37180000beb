#pragma once

#include <glm/glm.hpp>

namespace pagelift {

class DisplayPagingDot;
class DotBehavior;
class GameObject;
class ThemeItem;
class ThemeScrollview;

// The theme list as both theme screens show it: a row of tiles that
// scrolls sideways, with a paging dot per tile under it.
class ThemeListLayout {
public:
    struct Parts {
        ThemeScrollview* scrollview;
        DisplayPagingDot* dots;
        // "No themes to show.", hidden; shown when the account has none.
        GameObject* emptyNotice;
    };

    static constexpr glm::vec2 TileSize { 400.0f, 540.0f };

    // The list centred at `centre` (from the parent's middle), `width` wide.
    static Parts Build(GameObject* parent, glm::vec2 centre, float width);
    // One tile: the card is its select button, with the thumbnail (a
    // placeholder until the picture arrives), the name, the check mark and
    // the preview control.
    static ThemeItem* BuildTile(GameObject* parent);
    static DotBehavior* BuildDot(GameObject* parent);
};

} // namespace pagelift
