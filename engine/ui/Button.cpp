/*
 * Sends pointer clicks through Press, so one check of active and interactable covers them and
 * direct calls alike.
 */
#include "engine/ui/Button.h"

namespace pagelift {

void Button::Press()
{
    if (IsActiveAndEnabled() && IsInteractable())
        onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&)
{
    SetPressed(true);
}

void Button::OnPointerUp(PointerEventData&)
{
    SetPressed(false);
}

void Button::OnPointerClick(PointerEventData&)
{
    Press();
}

} // namespace pagelift
