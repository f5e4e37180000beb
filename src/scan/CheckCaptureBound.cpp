/*
 * Shows one of two objects according to the region capture's bounds signals, which it joins in
 * Start or on a later enable and leaves on disable.
 */
#include "src/scan/CheckCaptureBound.h"

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "src/ui/LocalizationManager.h"

namespace pagelift {

namespace {

void Show(const Ref<GameObject>& object, bool shown)
{
    if (object && object->ActiveSelf() != shown)
        object->SetActive(shown);
}

} // namespace

// The scene sets the references after the component is added, so the
// signals are joined from Start on.
void CheckCaptureBound::OnEnable()
{
    // Before Start the camera reference may be unset, so Start joins first; later enables join
    // here again because OnDisable left the signals.
    if (started_)
        Listen();
}

void CheckCaptureBound::Listen()
{
    if (!arCamera)
        return;
    arCamera->Capture().BackInBounds.Add(this, [this] { InBound(); });
    arCamera->Capture().OutOfBounds.Add(this, [this] { OutBound(); });
}

void CheckCaptureBound::OnDisable()
{
    if (!arCamera)
        return;
    arCamera->Capture().BackInBounds.Remove(this);
    arCamera->Capture().OutOfBounds.Remove(this);
}

void CheckCaptureBound::Start()
{
    started_ = true;
    Listen();
    // Only the captions are set here; which object shows stays as the scene has it until the first
    // signal.
    if (textGood)
        textGood->SetText(LocalizationManager::Localize("Good"));
    if (textBad)
        textBad->SetText(LocalizationManager::Localize("Bad"));
}

void CheckCaptureBound::InBound()
{
    Show(Good, true);
    Show(Bad, false);
}

void CheckCaptureBound::OutBound()
{
    Show(Good, false);
    Show(Bad, true);
}

} // namespace pagelift
