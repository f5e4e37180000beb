/*
 * Keeps the callback given at opening and runs it on closing, after the panel has been hidden.
 */
#include "src/ui/PopupConfirm.h"

namespace pagelift {

void PopupConfirm::OpenPopup(const std::string& header, const std::string& message, std::function<void()> _callback)
{
    callback = std::move(_callback);
    Popup::OpenPopup(header, message);
}

void PopupConfirm::ClosePopup()
{
    TogglePopup(false);
    if (callback)
        callback();
}

} // namespace pagelift
