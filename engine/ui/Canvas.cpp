/*
 * Lays out, draws and hit-tests a tree of interface objects. Fit derives the scale between screen
 * pixels and canvas units. Walk then goes through the tree from parent to child, handing down
 * area, matrix, alpha and clip, and UpdateLayout, Draw and Raycast each pass it their own visitor.
 * Since all three share that walk, an object is hit where it is drawn. Run UpdateLayout before the
 * other two, so that they see the arranged rectangles.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/DrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pagelift {

// What an object inherits from its ancestors, combined with its own values. Walk copies it for
// each object, so siblings do not affect each other. The clip is in screen pixels, while toCanvas
// maps local points to canvas units.
struct Canvas::Node {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    RectTransform::Rect area;
    glm::mat4 toCanvas { 1.0f };
    float alpha = 1.0f;
    bool raycasts = true;
    DrawList::ClipRect clip {};
};

namespace {

bool Inside(const DrawList::ClipRect& clip, glm::vec2 p)
{
    return p.x >= clip.x0 && p.x <= clip.x1 && p.y >= clip.y0 && p.y <= clip.y1;
}

} // namespace

void Canvas::Awake()
{
    rect_ = GetGameObject().GetComponent<RectTransform>();
    if (!rect_)
        rect_ = GetGameObject().AddComponent<RectTransform>();
    // An earlier Fit had no rect_ to give the canvas size to, so it is repeated here.
    Fit(int(screen_.x), int(screen_.y));
}

void Canvas::Fit(int screenWidth, int screenHeight)
{
    // At least one pixel each way, which keeps the logarithms and divisions below finite for a
    // zero-sized window.
    screen_ = {float(std::max(screenWidth, 1)), float(std::max(screenHeight, 1))};
    // A log-space blend, so that halfway between a wide and a tall screen the
    // layout neither overflows one nor leaves bands on the other.
    const float byWidth = std::log2(screen_.x / referenceResolution.x);
    const float byHeight = std::log2(screen_.y / referenceResolution.y);
    // With a reference of 1000x500, a 2000x500 screen and a match of 0.5, the logs are 1 and 0, so
    // the scale is 2^0.5, about 1.41.
    scale_ = std::exp2(byWidth + (byHeight - byWidth) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
    if (rect_)
        rect_->SetCanvasSize(screen_ / scale_);
}

glm::vec2 Canvas::Size() const
{
    return screen_ / scale_;
}

// Canvas y grows upwards and screen y downwards. With scale 2 and a screen 600 high, canvas (10,
// 20) becomes screen (20, 560).
glm::vec2 Canvas::CanvasToScreen(glm::vec2 point) const
{
    return {point.x * scale_, screen_.y - point.y * scale_};
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 point) const
{
    return {point.x / scale_, (screen_.y - point.y) / scale_};
}

// Visits an object before its children, in child order. An inactive object, or one without a
// RectTransform, hides its whole subtree. `list` is given only when drawing and receives the mask
// clips.
void Canvas::Walk(GameObject& object, const Node& parent, const Visitor& visit, DrawList* list)
{
    if (!object.ActiveSelf())
        return;
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect)
        return;
    // A nested canvas has its own scale and is walked by its own calls.
    if (auto* nested = object.GetComponent<Canvas>(); nested && nested != this)
        return;
    Node node = parent;
    node.object = &object;
    node.rect = rect;
    node.area = rect->RectIn(parent.area);
    node.toCanvas = parent.toCanvas * rect->LocalMatrixIn(parent.area);
    if (auto* group = object.GetComponent<CanvasGroup>()) {
        node.alpha *= group->alpha;
        node.raycasts = node.raycasts && group->blocksRaycasts;
    }
    // Comes before the mask is applied, so a RectMask clips the children but not its own object.
    visit(node);
    const bool masked = object.GetComponent<RectMask>() != nullptr;
    if (masked) {
        glm::vec2 corners[4];
        rect->CanvasCorners(corners);
        // Starts inside out, so the first corner sets all four sides. A rotated mask clips to the
        // upright box around its corners.
        DrawList::ClipRect clip {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (glm::vec2 corner : corners) {
            const glm::vec2 p = CanvasToScreen(corner);
            clip = {std::min(clip.x0, p.x), std::min(clip.y0, p.y), std::max(clip.x1, p.x), std::max(clip.y1, p.y)};
        }
        // Masks that do not overlap give x0 > x1 or y0 > y1, and then Inside is false for every
        // point.
        node.clip = {std::max(clip.x0, parent.clip.x0), std::max(clip.y0, parent.clip.y0),
            std::min(clip.x1, parent.clip.x1), std::min(clip.y1, parent.clip.y1)};
        if (list)
            list->PushClip(node.clip);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Walk(*object.Child(i), node, visit, list);
    if (masked && list)
        list->PopClip();
}

void Canvas::UpdateLayout()
{
    // Fits again so that a changed referenceResolution or match value takes effect.
    Fit(int(screen_.x), int(screen_.y));
    Node root;
    root.clip = {0.0f, 0.0f, screen_.x, screen_.y};
    Walk(GetGameObject(), root, [](const Node& node) {
        // The visit precedes the children, so their rectangles are read only after the group has
        // arranged them.
        for (LayoutGroup* group : node.object->GetComponents<LayoutGroup>()) {
            if (group->Enabled())
                group->Arrange(*node.rect);
        }
    }, nullptr);
}

void Canvas::Draw(DrawList& list)
{
    // The same mapping as CanvasToScreen, written column by column as glm expects.
    const glm::mat4 canvasToScreen {
        {scale_, 0.0f, 0.0f, 0.0f},
        {0.0f, -scale_, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, screen_.y, 0.0f, 1.0f},
    };
    Node root;
    root.clip = {0.0f, 0.0f, screen_.x, screen_.y};
    Walk(GetGameObject(), root, [&](const Node& node) {
        if (node.alpha <= 0.0f)
            return;
        // Length of the local x axis in canvas units. A node scaled to 0.8 on a canvas of scale 2
        // paints at 1.6 pixels per local unit.
        const float unit = glm::length(glm::vec2(node.toCanvas[0]));
        for (Graphic* graphic : node.object->GetComponents<Graphic>()) {
            if (graphic->Enabled())
                graphic->Paint(Painter {list, canvasToScreen * node.toCanvas, node.area, node.alpha, scale_ * unit});
        }
    }, &list);
}

GameObject* Canvas::Raycast(glm::vec2 screenPoint)
{
    const glm::vec2 canvasPoint = ScreenToCanvas(screenPoint);
    GameObject* hit = nullptr;
    Node root;
    root.clip = {0.0f, 0.0f, screen_.x, screen_.y};
    Walk(GetGameObject(), root, [&](const Node& node) {
        if (!node.raycasts || !Inside(node.clip, screenPoint))
            return;
        for (Graphic* graphic : node.object->GetComponents<Graphic>()) {
            if (!graphic->Enabled() || !graphic->raycastTarget)
                continue;
            const glm::mat2 linear {glm::vec2(node.toCanvas[0]), glm::vec2(node.toCanvas[1])};
            // An object scaled to nothing has no inverse matrix and cannot be hit.
            if (std::abs(glm::determinant(linear)) < 1e-8f)
                continue;
            const glm::vec2 local = glm::inverse(linear) * (canvasPoint - glm::vec2(node.toCanvas[3]));
            if (node.area.Contains(local))
                hit = node.object;
        }
    }, nullptr);
    return hit;
}

// The nearest canvas, starting with the object itself.
Canvas* Canvas::Of(const GameObject& object)
{
    for (const GameObject* at = &object; at; at = at->Parent()) {
        if (auto* canvas = at->GetComponent<Canvas>())
            return canvas;
    }
    return nullptr;
}

bool Canvas::ScreenToLocal(const RectTransform& rect, glm::vec2 screenPoint, glm::vec2& local)
{
    Canvas* canvas = Of(rect.GetGameObject());
    return canvas && rect.CanvasToLocal(canvas->ScreenToCanvas(screenPoint), local);
}

glm::vec2 Canvas::LocalToScreen(const RectTransform& rect, glm::vec2 local)
{
    Canvas* canvas = Of(rect.GetGameObject());
    const glm::vec2 canvasPoint = glm::vec2(rect.LocalToCanvas() * glm::vec4(local, 0.0f, 1.0f));
    // Without a canvas there is no scale to apply, so the point is returned in canvas units.
    return canvas ? canvas->CanvasToScreen(canvasPoint) : canvasPoint;
}

std::vector<Canvas*> Canvas::LiveCanvases()
{
    std::vector<Canvas*> canvases;
    if (Engine* engine = Engine::TryCurrent()) {
        for (Component* component : engine->LiveComponents()) {
            if (auto* canvas = dynamic_cast<Canvas*>(component))
                canvases.push_back(canvas);
        }
    }
    // Highest sortOrder first; the stable sort keeps the engine's order among equals.
    std::stable_sort(canvases.begin(), canvases.end(),
        [](const Canvas* a, const Canvas* b) { return a->sortOrder > b->sortOrder; });
    return canvases;
}

} // namespace pagelift
