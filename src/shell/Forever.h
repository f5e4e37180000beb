#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace pagelift {

// Keeps its object across scene loads.
class Forever : public Component {
protected:
    void Awake() override { GameObject::DontDestroyOnLoad(&GetGameObject()); }
};

} // namespace pagelift
