#pragma once

namespace pagelift {

// The "SelectTheme" scene on the 1920x1080 reference: a title, the way back
// to the menu, the tiles of the account's themes with their paging dots, a
// notice when there are none, and the first-visit instructions.
class SelectThemeScene {
public:
    static void Build();
};

} // namespace pagelift
