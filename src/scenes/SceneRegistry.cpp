/*
 * Binds each scene name to the static function that builds that scene. RegisterAll hands over the
 * functions without calling them, so no scene object exists when it returns.
 */
#include "src/scenes/SceneRegistry.h"

#include "engine/core/Engine.h"
#include "src/scenes/LoginScene.h"
#include "src/scenes/MainScene.h"
#include "src/scenes/MenuScene.h"
#include "src/scenes/ModelScene.h"
#include "src/scenes/PersistentLayout.h"
#include "src/scenes/SelectThemeScene.h"
#include "src/shell/SceneNameEnum.h"

namespace pagelift {

void SceneRegistry::RegisterAll(Engine& engine)
{
    // The builder is PersistentLayout, the one here whose name does not echo its scene's. A scene
    // is known by the exact text SceneNameEnum gives, so code that loads one must take the name
    // from there too.
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::Preload)), PersistentLayout::Build);
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::Login)), LoginScene::Build);
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::Main)), MainScene::Build);
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::Menu)), MenuScene::Build);
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::SelectTheme)), SelectThemeScene::Build);
    engine.RegisterScene(std::string(SceneNameEnum::Name(SceneName::Model)), ModelScene::Build);
}

} // namespace pagelift
