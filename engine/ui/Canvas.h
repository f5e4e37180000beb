#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace pagelift {

class DrawList;
class GameObject;

// The root of an interface tree. It scales a layout made for the reference
// resolution to the screen (blending between matching the width and the
// height), runs the layout groups, draws its elements in hierarchy order (a
// child above its parent, a newer sibling above older ones) and finds the
// top-most element under a point.
class Canvas : public Component {
public:
    glm::vec2 referenceResolution { 1920.0f, 1080.0f };
    // 0 matches the screen's width, 1 its height, between blends the two.
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw above, and take the pointer first.
    // Among equal orders, the canvas met first in hierarchy order (the
    // persistent set before the scene) is above: the loading panel that
    // survives scene loads covers the scene it waits for.
    int sortOrder = 0;

    // Sizes the canvas for a screen of this many pixels.
    void Fit(int screenWidth, int screenHeight);
    float ScaleFactor() const { return scale_; }
    glm::vec2 Size() const;

    glm::vec2 CanvasToScreen(glm::vec2 point) const;
    glm::vec2 ScreenToCanvas(glm::vec2 point) const;

    // Runs every layout group in the tree, parents first.
    void UpdateLayout();
    void Draw(DrawList& list);
    // The object of the top-most raycast target under a screen point.
    GameObject* Raycast(glm::vec2 screenPoint);

    // Live canvases, top-most first.
    static std::vector<Canvas*> LiveCanvases();
    // The canvas an element belongs to: the nearest one at or above it.
    static Canvas* Of(const GameObject& object);
    // Between screen pixels and an element's own space; false when the
    // element is on no canvas or edge-on.
    static bool ScreenToLocal(const RectTransform& rect, glm::vec2 screenPoint, glm::vec2& local);
    static glm::vec2 LocalToScreen(const RectTransform& rect, glm::vec2 local);

protected:
    void Awake() override;

private:
    struct Node;
    using Visitor = std::function<void(const Node&)>;
    void Walk(GameObject& object, const Node& parent, const Visitor& visit, DrawList* list);

    RectTransform* rect_ = nullptr;
    float scale_ = 1.0f;
    glm::vec2 screen_ { 1920.0f, 1080.0f };
};

} // namespace pagelift
