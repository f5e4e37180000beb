/*
 * Recomputes the row's side padding on every late update from the widths of its active children,
 * so a change in children or view size is picked up without a notice.
 */
#include "src/ui/CentredRow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace pagelift {

void CentredRow::LateUpdate()
{
    auto* row = GetGameObject().GetComponent<HorizontalLayoutGroup>();
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (!row || !rect)
        return;
    float needed = 0.0f;
    int shown = 0;
    for (std::size_t i = 0; i < GetGameObject().ChildCount(); ++i) {
        GameObject* child = GetGameObject().Child(i);
        auto* childRect = child->ActiveSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (childRect) {
            needed += childRect->sizeDelta.x;
            ++shown;
        }
    }
    // Gaps lie between children only; the lower bound keeps an empty row from counting a negative
    // gap.
    needed += row->spacing * float(std::max(shown - 1, 0));
    const float view = rect->ParentRect().Size().x;
    // Two children 200 wide with spacing 20 need 420, so a view of 1000 gives 290 on the left. A
    // view of 400 would give -10, and the margin is used.
    row->padding.left = std::max(margin, (view - needed) / 2.0f);
    row->padding.right = margin;
}

} // namespace pagelift
