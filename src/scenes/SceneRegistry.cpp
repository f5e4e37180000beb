#include "SceneRegistry.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "shell/Preload.h"
#include "shell/SceneNameEnum.h"

namespace pagelift {

namespace {

void BuildPreload()
{
    GameObject::Create("Preload")->AddComponent<Preload>();
}

// The scenes that later work fills in; for now each is its name.
void BuildPlaceholder(std::string_view name)
{
    GameObject::Create(std::string(name));
}

} // namespace

void SceneRegistry::RegisterAll(Engine& engine)
{
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::Preload)), BuildPreload);
    for (SceneName scene : { SceneName::Login, SceneName::Menu, SceneName::Model, SceneName::Main, SceneName::SelectTheme }) {
        std::string_view name = SceneNameEnum::Name(scene);
        engine.RegisterScene(std::string(name), [name] { BuildPlaceholder(name); });
    }
}

} // namespace pagelift
