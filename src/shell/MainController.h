#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace pagelift {

class GameObject;

// Switches between the panels of a scene. A scene opened without the
// start-up scene (Preload missing) goes back to "Preload" at once.
class MainController : public Component {
public:
    static constexpr const char* TAG = "MainController";
    static inline MainController* Instance = nullptr;

    std::vector<Ref<GameObject>> sceneList;

    // Hides every panel of sceneList, then shows the one at nextSceneIndex.
    void ChangeScene(int nextSceneIndex);

protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace pagelift
