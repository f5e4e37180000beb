#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/MainController.h"

#include <string>
#include <string_view>

namespace pagelift::test {

// A scene of tests that only need somewhere to go: it shows its name and
// tells the loader it is ready. Opened without the start-up scene, it goes
// back to "Preload", as the app's scenes do.
class ReadyScene {
public:
    static void Build(std::string_view name)
    {
        Canvas* canvas = UiFactory::CreateCanvas(std::string(name));
        GameObject* root = &canvas->GetGameObject();
        root->AddComponent<MainController>();
        root->AddComponent<CloseLoading>();
        UiFactory::CreateText("SceneName", root, std::string(name), 96.0f, { 1600.0f, 160.0f });
    }

private:
    class CloseLoading : public Component {
    protected:
        void Start() override
        {
            if (LoadingScene::Instance)
                LoadingScene::Instance->CloseLoadingScene();
        }
    };
};

} // namespace pagelift::test
