#pragma once

#include "engine/core/Routine.h"
#include "src/server/ServerRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace pagelift {

class DisplayPagingDot;
class ThemeScrollview;

// What the two theme screens (the selection scene and the menu's settings
// panel) do alike: read the account's themes, lay out their tiles and dots,
// and mark the device's current theme.
class ThemeList {
public:
    // The themes of the server's list answer (its "data" array); none when
    // the text is empty, not JSON or not such a list (logged under `tag`).
    static std::optional<std::vector<Theme>> Parse(const std::string& themeJsonData, const char* tag);

    // Fetches the list, builds the tiles (waiting for their thumbnails), one
    // dot per tile, and marks the current theme. `shown` receives the number
    // of tiles.
    static Routine C_Show(ThemeScrollview& scrollview, DisplayPagingDot& dots, const char* tag, std::size_t& shown);

    // Marks the current theme's tile and dot; with no current theme, or one
    // without a tile, nothing is marked.
    static void MarkCurrent(ThemeScrollview& scrollview, DisplayPagingDot& dots);
};

} // namespace pagelift
