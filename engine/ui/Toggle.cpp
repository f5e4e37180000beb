/*
 * Keeps an on/off value that clicks flip, and copies it to the check graphic in LateUpdate, so a
 * silent change shows there too.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace pagelift {

void Toggle::SetIsOn(bool on)
{
    if (on == isOn_)
        return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    isOn_ = on;
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (IsInteractable())
        SetIsOn(!isOn_);
}

void Toggle::LateUpdate()
{
    Selectable::LateUpdate();
    if (Graphic* check = checkGraphic.Get())
        check->SetEnabled(isOn_);
}

} // namespace pagelift
