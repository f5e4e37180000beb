#pragma once

#include <array>
#include <string_view>

namespace pagelift {

enum class SceneName { Preload = 0, Login = 1, Menu = 2, Model = 3, Main = 4, SelectTheme = 5 };

// The names under which the scenes are registered, indexed by SceneName.
struct SceneNameEnum {
    static constexpr std::array<std::string_view, 6> getString_SceneName {
        "Preload", "Login", "Menu", "Model", "Main", "SelectTheme",
    };

    static constexpr std::string_view Name(SceneName scene)
    {
        return getString_SceneName[static_cast<std::size_t>(scene)];
    }
};

} // namespace pagelift
