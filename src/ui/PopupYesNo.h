#pragma once

#include "src/ui/Popup.h"

#include <functional>

namespace pagelift {

class Button;

// A question with two answers; each answer's action is taken off its button
// again when the popup closes.
class PopupYesNo : public Popup {
public:
    Ref<Button> btnYes;
    Ref<Button> btnNo;
    std::function<void()> action1;
    std::function<void()> action2;

    void OpenPopup(const std::string&, const std::string&) override { NotImplemented("OpenPopup"); }
    void OpenPopupYesNo(const std::string& header, const std::string& message, std::function<void()> yes,
        std::function<void()> no);
    void OpenPopupYesNo(const std::string& header, const std::string& message, const std::string& button1,
        const std::string& button2, std::function<void()> yes, std::function<void()> no);
    void ClosePopup() override;
};

} // namespace pagelift
