#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace pagelift {

class Graphic;

// The common ground of the controls: whether it takes input (its own flag
// and every CanvasGroup above it), and the tint of its target graphic for
// the normal, pressed and disabled looks (multiplied with its colour).
class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    glm::vec4 normalTint { 1.0f };
    glm::vec4 pressedTint { 0.78f, 0.78f, 0.78f, 1.0f };
    glm::vec4 disabledTint { 0.78f, 0.78f, 0.78f, 0.5f };

    bool IsInteractable() const;

protected:
    void LateUpdate() override;
    void SetPressed(bool pressed) { pressed_ = pressed; }

private:
    bool pressed_ = false;
};

} // namespace pagelift
