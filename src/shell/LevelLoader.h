#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pagelift {

class GameObject;

// Loads scenes by number (their place in the scene name table) at once, or
// by name asynchronously with a progress object shown while it runs.
class LevelLoader : public Component {
public:
    static constexpr const char* TAG = "LevelLoader";
    static inline LevelLoader* Global = nullptr;

    Ref<GameObject> LoaddingProgess;

    void LoadLevel(int index);
    void LoadLevel(const std::string& name);

protected:
    void Awake() override { Global = this; }
    void OnDestroy() override;

private:
    Routine C_LoadLevel(std::string name);
};

} // namespace pagelift
