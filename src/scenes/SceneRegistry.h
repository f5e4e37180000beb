#pragma once

namespace pagelift {

class Engine;

// Registers the app's six scenes with the engine under the names of
// SceneNameEnum; "Preload" is the first one the app opens.
struct SceneRegistry {
    static void RegisterAll(Engine& engine);
};

} // namespace pagelift
