#pragma once

#include "src/ui/Popup.h"

#include <functional>

namespace pagelift {

// A message with one confirmation; closing it runs the callback it was
// opened with, if any.
class PopupConfirm : public Popup {
public:
    std::function<void()> callback;

    void OpenPopup(const std::string& header, const std::string& message) override { OpenPopup(header, message, {}); }
    void OpenPopup(const std::string& header, const std::string& message, std::function<void()> _callback);
    void ClosePopup() override;
};

} // namespace pagelift
