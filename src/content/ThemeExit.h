#pragma once

namespace pagelift {

// The way out of a theme screen: back to the menu once the device has a
// current theme, otherwise a notice that one must be set first.
class ThemeExit {
public:
    static void ToMenu();
};

} // namespace pagelift
