/*
 * Lines up an element's active children in a row, a column or a grid. Arrange gathers them as
 * slots, has the subclass's Place set offsets and sizes, and then writes the slots back to the
 * children. Place works inside the padding and returns the size needed without it, so Arrange adds
 * the padding again when fitContent resizes the element.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pagelift {

void LayoutGroup::Arrange(RectTransform& self)
{
    std::vector<Slot> slots;
    GameObject& object = GetGameObject();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        // Inactive children and those without a RectTransform get no slot, so they leave no gap.
        auto* rect = child->ActiveSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (rect)
            slots.push_back({rect, {0.0f, 0.0f}, rect->sizeDelta});
    }
    RectTransform::Rect rect = self.GetRect();
    const glm::vec2 inner = rect.Size() - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
    const glm::vec2 needed = Place(slots, inner);
    if (fitContent) {
        // Only the laid-out direction grows; the anchors' span stays.
        const glm::vec2 wanted = needed + glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
        // The part of the size that comes from the anchors. With a span of 400 and a wanted width
        // of 250, sizeDelta.x becomes -150.
        const glm::vec2 span = rect.Size() - self.sizeDelta;
        // The slots stay valid without a second Place, since each layout reads only the side of
        // inner that is not resized here.
        if (GrowsSideways())
            self.sizeDelta.x = wanted.x - span.x;
        else
            self.sizeDelta.y = wanted.y - span.y;
        rect = self.GetRect();
    }
    for (const Slot& slot : slots) {
        RectTransform& child = *slot.child;
        // Children hang from the element's top-left corner by their own pivot.
        child.anchorMin = child.anchorMax = {0.0f, 1.0f};
        // With the anchors together, sizeDelta is the whole size. It replaces the child's own, and
        // the next Arrange starts from it.
        child.sizeDelta = slot.size;
        const glm::vec2 topLeft {padding.left + slot.offset.x, -(padding.top + slot.offset.y)};
        // Moves from the corner to the pivot: for a corner at (10, -10), size 80 by 20 and a
        // centred pivot, this gives (50, -20).
        child.anchoredPosition = topLeft + glm::vec2(child.pivot.x * slot.size.x, -(1.0f - child.pivot.y) * slot.size.y);
    }
}

glm::vec2 HorizontalLayoutGroup::Place(std::vector<Slot>& slots, glm::vec2 inner)
{
    float x = 0.0f, tallest = 0.0f;
    for (Slot& slot : slots) {
        if (controlHeight)
            slot.size.y = inner.y;
        slot.offset = {x, 0.0f};
        x += slot.size.x + spacing;
        tallest = std::max(tallest, slot.size.y);
    }
    // Takes off the gap after the last child: widths 50 and 30 with spacing 10 leave x at 100, so
    // 90 is needed. No children need 0, not a negative width.
    return {slots.empty() ? 0.0f : x - spacing, tallest};
}

glm::vec2 VerticalLayoutGroup::Place(std::vector<Slot>& slots, glm::vec2 inner)
{
    float y = 0.0f, widest = 0.0f;
    for (Slot& slot : slots) {
        if (controlWidth)
            slot.size.x = inner.x;
        slot.offset = {0.0f, y};
        y += slot.size.y + spacing;
        widest = std::max(widest, slot.size.x);
    }
    return {widest, slots.empty() ? 0.0f : y - spacing};
}

glm::vec2 GridLayoutGroup::Place(std::vector<Slot>& slots, glm::vec2 inner)
{
    int perRow = columns;
    // A row of n cells has n - 1 gaps, hence the extra spacing: 320 wide with cells of 100 and
    // gaps of 10 gives 330 / 110 = 3 columns. At least one column is kept, as perRow divides
    // below.
    if (perRow <= 0)
        perRow = std::max(1, int(std::floor((inner.x + cellSpacing.x) / (cellSize.x + cellSpacing.x))));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int column = int(i) % perRow, row = int(i) / perRow;
        slots[i].size = cellSize;
        slots[i].offset = {float(column) * (cellSize.x + cellSpacing.x), float(row) * (cellSize.y + cellSpacing.y)};
    }
    // Rounds up: 7 children at 3 per row make 9 / 3 = 3 rows, and none make 0.
    const int rows = (int(slots.size()) + perRow - 1) / perRow;
    const int used = std::min<int>(perRow, int(slots.size()));
    return {used * cellSize.x + std::max(0, used - 1) * cellSpacing.x,
        rows * cellSize.y + std::max(0, rows - 1) * cellSpacing.y};
}

} // namespace pagelift
