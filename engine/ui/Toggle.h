#pragma once

#include "engine/core/Event.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

namespace pagelift {

class Graphic;

// An on/off control: a click flips it; its check graphic shows while on.
class Toggle : public Selectable, public PointerClickHandler {
public:
    Ref<Graphic> checkGraphic;
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    // Sets the value without raising onValueChanged.
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void LateUpdate() override;

private:
    bool isOn_ = false;
};

} // namespace pagelift
