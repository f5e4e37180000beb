#pragma once

#include "src/ui/Popup.h"

#include <functional>

namespace pagelift {

class Button;

// The disabled-device notice with a shutdown and a logout button.
class PopupDisable : public Popup {
public:
    Ref<Button> btnShutdown;
    Ref<Button> btnLogout;
    std::function<void()> action1;
    std::function<void()> action2;

    void OpenPopup(const std::string&, const std::string&) override { NotImplemented("OpenPopup"); }
    void OpenPopupDisable(const std::string& header, const std::string& message, std::function<void()> shutdown,
        std::function<void()> logout);
    void ClosePopup() override;
};

} // namespace pagelift
