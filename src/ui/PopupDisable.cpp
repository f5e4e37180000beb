/*
 * Opens a notice with separate shutdown and logout actions, binding both buttons before the panel
 * is shown, and unbinds them after the panel is hidden on closing.
 */
#include "src/ui/PopupDisable.h"

namespace pagelift {

void PopupDisable::OpenPopupDisable(const std::string& header, const std::string& message,
    std::function<void()> shutdown, std::function<void()> logout)
{
    SetHeader(header);
    SetMessage(message);
    action1 = std::move(shutdown);
    action2 = std::move(logout);
    BindAction(btnShutdown.Get(), action1);
    BindAction(btnLogout.Get(), action2);
    TogglePopup(true);
}

void PopupDisable::ClosePopup()
{
    TogglePopup(false);
    BindAction(btnShutdown.Get(), {});
    BindAction(btnLogout.Get(), {});
}

} // namespace pagelift
