/*
 * Gives a graphic's object a RectTransform on Awake if it has none, and looks it up afresh on
 * request.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace pagelift {

void Graphic::Awake()
{
    if (!GetGameObject().GetComponent<RectTransform>())
        GetGameObject().AddComponent<RectTransform>();
}

RectTransform* Graphic::GetRectTransform() const
{
    return GetGameObject().GetComponent<RectTransform>();
}

} // namespace pagelift
