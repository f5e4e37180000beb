/*
 * Passes scene requests to a registered loader, or to the engine when there is none, and compares
 * scene names with the active one.
 */
#include "src/shell/SceneRouter.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cctype>

namespace pagelift {

namespace {

SceneRouter::Loader& CurrentLoader()
{
    // Built on the first call, so a loader can be registered from any start-up code regardless of
    // initialisation order.
    static SceneRouter::Loader loader;
    return loader;
}

} // namespace

void SceneRouter::Load(std::string_view sceneName)
{
    if (CurrentLoader())
        CurrentLoader()(sceneName);
    else
        Engine::Current().LoadScene(sceneName);
}

// Replaces the earlier loader; an empty one brings back direct loading through the engine.
void SceneRouter::SetLoader(Loader loader)
{
    CurrentLoader() = std::move(loader);
}

bool SceneRouter::IsActive(std::string_view sceneName)
{
    const std::string& active = Engine::Current().ActiveSceneName();
    // Names of different length are unequal. The casts are needed because tolower is undefined for
    // negative char values.
    return std::equal(active.begin(), active.end(), sceneName.begin(), sceneName.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace pagelift
