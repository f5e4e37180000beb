#pragma once

#include "core/Component.h"
#include "core/GameObject.h"

namespace pagelift {

// Keeps its object across scene loads.
class Forever : public Component {
protected:
    void Awake() override { GameObject::DontDestroyOnLoad(&GetGameObject()); }
};

} // namespace pagelift
