#include "ui/Graphic.h"

#include "core/GameObject.h"
#include "ui/RectTransform.h"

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
