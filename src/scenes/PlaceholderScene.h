#pragma once

#include <string_view>

namespace pagelift {

// A scene that later work fills in: for now it shows its name and tells the
// loader it is ready. Opened without the start-up scene, it goes back to
// "Preload".
class PlaceholderScene {
public:
    static void Build(std::string_view name);
};

} // namespace pagelift
