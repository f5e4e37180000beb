#pragma once

#include "src/ui/Popup.h"

namespace pagelift {

// A wait message with a spinning icon.
class PopupLoading : public Popup {
public:
    Ref<GameObject> loadingIcon;
};

} // namespace pagelift
