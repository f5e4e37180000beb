#include "src/scenes/PlaceholderScene.h"

#include "engine/core/GameObject.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/MainController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

#include <string>

namespace pagelift {

namespace {

class SceneReady : public Component {
protected:
    void Start() override
    {
        // There is no loader when the scene is opened by itself, and then there is nothing to
        // close.
        if (LoadingScene::Instance)
            LoadingScene::Instance->CloseLoadingScene();
    }
};

} // namespace

void PlaceholderScene::Build(std::string_view name)
{
    // The view is copied into a string, so `name` need not outlive the call or end in a null
    // character.
    Canvas* canvas = UiFactory::CreateCanvas(std::string(name));
    GameObject* root = &canvas->GetGameObject();
    root->AddComponent<MainController>();
    root->AddComponent<SceneReady>();
    Image* background = UiFactory::CreateImage("Background", root, {1920.0f, 1080.0f}, {0.93f, 0.95f, 0.98f, 1.0f});
    background->GetGameObject().GetComponent<RectTransform>()->Stretch();
    Text* title = UiFactory::CreateText("SceneName", root, std::string(name), 96.0f, {1600.0f, 160.0f});
    title->alignment = TextAnchor::MiddleCenter;
    title->colour = {0.16f, 0.18f, 0.24f, 1.0f};
}

} // namespace pagelift
