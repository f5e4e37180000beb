/*
 * Sends a scene opened without the start-up scene back to it, and otherwise shows one panel of
 * sceneList at a time by index.
 */
#include "src/shell/MainController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/Preload.h"
#include "src/shell/SceneNameEnum.h"

namespace pagelift {

void MainController::Start()
{
    // Instance is set only past this test, so a scene on its way back to Preload does not publish
    // its controller.
    if (!Preload::Instance) {
        Engine::Current().LoadScene(SceneNameEnum::Name(SceneName::Preload));
        return;
    }
    Instance = this;
}

void MainController::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void MainController::ChangeScene(int nextSceneIndex)
{
    for (const Ref<GameObject>& panel : sceneList) {
        if (panel)
            panel->SetActive(false);
    }
    // Checked after the hiding, so an index out of range or an empty slot leaves the whole list
    // hidden. With three panels, 3 is already out of range.
    if (nextSceneIndex < 0 || nextSceneIndex >= static_cast<int>(sceneList.size()) || !sceneList[nextSceneIndex]) {
        DebugUtils::PrintLog(TAG, "ChangeScene", "no panel at index " + std::to_string(nextSceneIndex),
            DebugUtils::LogType::Warning);
        return;
    }
    sceneList[nextSceneIndex]->SetActive(true);
}

} // namespace pagelift
