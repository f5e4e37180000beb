/*
 * Swaps the picture on the object's Image and records the state that DisplayPagingDot reads.
 */
#include "src/content/DotBehavior.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

void DotBehavior::SetSelect(bool isSelect)
{
    auto* image = GetGameObject().GetComponent<Image>();
    if (!image) {
        DebugUtils::PrintLog("DotBehavior", "SetSelect", "Component is null", DebugUtils::LogType::Error);
        return;
    }
    image->sprite = isSelect ? Sprite_Select : Sprite_Unselect;
    // Set only once the picture has changed, so a missing Image leaves the flag as it was.
    IsSelected = isSelect;
}

} // namespace pagelift
