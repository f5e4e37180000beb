#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pagelift {

class Button;
class Text;

// A message panel whose confirm button shows only when the message can be
// confirmed.
class PopupController : public Component {
public:
    Ref<Text> txtContent;
    Ref<Button> btnConfirm;

    void SetContent(const std::string& content, bool canConfirm);
    // Hides the controller's own panel.
    void ClosePopup();
};

} // namespace pagelift
