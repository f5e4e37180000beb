#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace pagelift {

// The layout of an interface element inside its parent's rectangle, in the
// canvas's reference units with y up: anchors (parent-relative, 0..1),
// pivot (self-relative), the pivot's offset from the anchors, and the size
// beyond the anchors' span. Scale and rotation are the object's Transform.
class RectTransform : public Component {
public:
    struct Rect {
        glm::vec2 min { 0.0f };
        glm::vec2 max { 0.0f };
        glm::vec2 Size() const { return max - min; }
        glm::vec2 Center() const { return (min + max) * 0.5f; }
        bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    };

    glm::vec2 anchorMin { 0.5f, 0.5f };
    glm::vec2 anchorMax { 0.5f, 0.5f };
    glm::vec2 pivot { 0.5f, 0.5f };
    glm::vec2 anchoredPosition { 0.0f };
    glm::vec2 sizeDelta { 100.0f, 100.0f };

    // Sets anchors, pivot and position so the element sits at `position`
    // (its pivot) from the parent's corner given by `anchor`, sized `size`.
    void Place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
    // Anchors at the parent's corners: the element fills the parent, inset by
    // `inset` on every side.
    void Stretch(float inset = 0.0f);

    glm::vec3 LocalScale() const;
    void SetLocalScale(const glm::vec3& scale);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // The element's rectangle in its own space, whose origin is the pivot.
    Rect GetRect() const;
    // The same, and the matrix from this element's space to its parent's,
    // for a given parent rectangle (a walk of the tree passes it down).
    Rect RectIn(const Rect& parentRect) const;
    glm::mat4 LocalMatrixIn(const Rect& parentRect) const;
    // From this element's space to the canvas's (reference units, y up).
    glm::mat4 LocalToCanvas() const;
    // The parent's rectangle (the canvas's for a canvas root).
    Rect ParentRect() const;
    RectTransform* ParentRectTransform() const;

    // Maps a point of the canvas into this element's space; false when the
    // element is edge-on.
    bool CanvasToLocal(glm::vec2 canvasPoint, glm::vec2& local) const;
    // The rectangle's corners in canvas space: bottom-left, top-left,
    // top-right, bottom-right.
    void CanvasCorners(glm::vec2 corners[4]) const;

    // Set by a Canvas on its own transform: the size of the whole canvas.
    void SetCanvasSize(glm::vec2 size);

    bool IsCanvasRoot() const { return isCanvasRoot_; }

private:

    bool isCanvasRoot_ = false;
    glm::vec2 canvasSize_ { 0.0f };
};

} // namespace pagelift
