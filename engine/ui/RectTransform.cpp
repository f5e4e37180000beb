/*
 * Works out an element's rectangle and matrix from its anchors, pivot, offset and size. Rectangles
 * are in the element's own space with the pivot at the origin, and LocalMatrixIn carries that
 * space into the parent's. Nothing is cached: GetRect and LocalToCanvas climb the parents on each
 * call, so changed fields count at once, and the climb ends at a canvas root.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pagelift {

void RectTransform::Place(glm::vec2 anchor, glm::vec2 newPivot, glm::vec2 position, glm::vec2 size)
{
    // Equal anchors span nothing, so sizeDelta alone is the size, whatever the parent's.
    anchorMin = anchorMax = anchor;
    pivot = newPivot;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Stretch(float inset)
{
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0.0f, 0.0f};
    // Twice the inset, as it comes off both sides: an inset of 10 in a parent 200 wide leaves 180,
    // centred.
    sizeDelta = {-2.0f * inset, -2.0f * inset};
}

glm::vec3 RectTransform::LocalScale() const
{
    return GetTransform().LocalScale();
}

void RectTransform::SetLocalScale(const glm::vec3& scale)
{
    GetTransform().SetLocalScale(scale);
}

glm::vec3 RectTransform::LocalEulerAngles() const
{
    return GetTransform().LocalEulerAngles();
}

void RectTransform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    GetTransform().SetLocalEulerAngles(degrees);
}

void RectTransform::SetCanvasSize(glm::vec2 size)
{
    // From here on RectIn and LocalMatrixIn ignore the anchors, pivot and Transform of this
    // element.
    isCanvasRoot_ = true;
    canvasSize_ = size;
}

RectTransform* RectTransform::ParentRectTransform() const
{
    // Ends the climb here even if the canvas object has a parent of its own.
    if (isCanvasRoot_)
        return nullptr;
    GameObject* parent = GetGameObject().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

RectTransform::Rect RectTransform::ParentRect() const
{
    if (RectTransform* parent = ParentRectTransform())
        return parent->GetRect();
    // Without a parent rectangle, an element that is no canvas root gets an empty one, so its size
    // is just sizeDelta.
    return {{0.0f, 0.0f}, canvasSize_};
}

RectTransform::Rect RectTransform::GetRect() const
{
    return RectIn(ParentRect());
}

RectTransform::Rect RectTransform::RectIn(const Rect& parentRect) const
{
    if (isCanvasRoot_)
        return {{0.0f, 0.0f}, canvasSize_};
    const glm::vec2 size = (anchorMax - anchorMin) * parentRect.Size() + sizeDelta;
    // A size of 380 with pivot 0.5 runs from -190 to 190.
    return {-pivot * size, (1.0f - pivot) * size};
}

glm::mat4 RectTransform::LocalMatrixIn(const Rect& parentRect) const
{
    if (isCanvasRoot_)
        return glm::mat4(1.0f);
    const Transform& transform = GetTransform();
    // The pivot also picks the point between the anchors: 0.2 and 0.6 with pivot 0.5 give 0.4,
    // which in a parent from -250 to 250 is -50 before the offset.
    const glm::vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
    const glm::vec2 pivotInParent = parentRect.min + anchor * parentRect.Size() + anchoredPosition;
    // Scale acts first, then rotation, then the move, so both turn and scale about the pivot and
    // leave the offset alone.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(pivotInParent, 0.0f));
    local *= glm::mat4_cast(transform.LocalRotation());
    return glm::scale(local, transform.LocalScale());
}

glm::mat4 RectTransform::LocalToCanvas() const
{
    const glm::mat4 local = LocalMatrixIn(ParentRect());
    RectTransform* parent = ParentRectTransform();
    // Each level asks for ParentRect afresh, so deep trees cost more than a walk that passes
    // rectangles down.
    return parent ? parent->LocalToCanvas() * local : local;
}

bool RectTransform::CanvasToLocal(glm::vec2 canvasPoint, glm::vec2& local) const
{
    const glm::mat4 m = LocalToCanvas();
    // Only the plane z = 0 matters: solve the 2x2 part with the translation.
    const glm::mat2 linear {glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = glm::determinant(linear);
    // Zero when the element is edge-on or has a zero x or y scale. local is then left unset, so
    // callers must check the result.
    if (std::abs(det) < 1e-8f)
        return false;
    local = glm::inverse(linear) * (canvasPoint - glm::vec2(m[3]));
    return true;
}

void RectTransform::CanvasCorners(glm::vec2 corners[4]) const
{
    const Rect rect = GetRect();
    const glm::mat4 m = LocalToCanvas();
    const glm::vec2 local[4] = {rect.min, {rect.min.x, rect.max.y}, rect.max, {rect.max.x, rect.min.y}};
    // Each corner is mapped by itself, so a rotated element gives its turned outline, not a
    // bounding box.
    for (int i = 0; i < 4; ++i)
        corners[i] = glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f));
}

} // namespace pagelift
