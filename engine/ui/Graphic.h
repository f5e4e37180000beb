#pragma once

#include "core/Component.h"
#include "ui/Painter.h"

#include <glm/glm.hpp>

namespace pagelift {

class RectTransform;

// Something an interface element shows. It draws itself into the canvas's
// list and, when it is a raycast target, takes the pointer for its object.
class Graphic : public Component {
public:
    glm::vec4 colour { 1.0f };
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    virtual void Paint(const Painter& painter) = 0;

protected:
    void Awake() override;
};

} // namespace pagelift
