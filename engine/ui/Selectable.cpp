/*
 * Decides whether a control takes input and sets its graphic's tint from that on each LateUpdate.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace pagelift {

bool Selectable::IsInteractable() const
{
    if (!interactable)
        return false;
    // Starts at the control's own object, so a CanvasGroup beside it counts too.
    for (GameObject* object = &GetGameObject(); object; object = object->Parent()) {
        if (auto* group = object->GetComponent<CanvasGroup>(); group && !group->interactable)
            return false;
    }
    return true;
}

void Selectable::LateUpdate()
{
    if (Graphic* graphic = targetGraphic.Get()) {
        const bool usable = IsInteractable();
        // Disabled wins over pressed.
        graphic->tint = !usable ? disabledTint : pressed_ ? pressedTint : normalTint;
    }
}

} // namespace pagelift
