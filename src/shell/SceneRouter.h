#pragma once

#include <functional>
#include <string_view>

namespace pagelift {

// Where state code (the login getters, logout handlers) asks for a scene
// change without knowing the scene loader: the loader registers itself here
// when it is created; until then a request loads the scene directly.
class SceneRouter {
public:
    using Loader = std::function<void(std::string_view sceneName)>;

    static void Load(std::string_view sceneName);
    static void SetLoader(Loader loader);
    // True when the active scene has this name, case ignored.
    static bool IsActive(std::string_view sceneName);
};

} // namespace pagelift
