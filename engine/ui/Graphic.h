#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Painter.h"

#include <glm/glm.hpp>

namespace pagelift {

class RectTransform;

// Something an interface element shows. It draws itself into the canvas's
// list and, when it is a raycast target, takes the pointer for its object.
class Graphic : public Component {
public:
    glm::vec4 colour { 1.0f };
    // Multiplied with the colour when painting; a control sets it for its
    // pressed and disabled looks, so the colour itself stays what was chosen.
    glm::vec4 tint { 1.0f };
    bool raycastTarget = true;

    glm::vec4 PaintColour() const { return colour * tint; }

    RectTransform* GetRectTransform() const;
    virtual void Paint(const Painter& painter) = 0;

protected:
    void Awake() override;
};

} // namespace pagelift
