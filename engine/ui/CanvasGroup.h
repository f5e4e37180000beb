#pragma once

#include "engine/core/Component.h"

namespace pagelift {

// Fades and gates a whole subtree: its alpha multiplies every graphic below,
// and it can make the subtree ignore the pointer or stop its controls.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace pagelift
