#include "ui/PopupDisable.h"

#include "ui/Button.h"

namespace pagelift {

namespace {

void Bind(Button* button, const void* owner, const std::function<void()>& action)
{
    if (!button)
        return;
    button->onClick.Remove(owner);
    if (action)
        button->onClick.Add(owner, [action] { action(); });
}

} // namespace

void PopupDisable::OpenPopupDisable(const std::string& header, const std::string& message,
    std::function<void()> shutdown, std::function<void()> logout)
{
    SetHeader(header);
    SetMessage(message);
    action1 = std::move(shutdown);
    action2 = std::move(logout);
    Bind(btnShutdown.Get(), this, action1);
    Bind(btnLogout.Get(), this, action2);
    TogglePopup(true);
}

void PopupDisable::ClosePopup()
{
    TogglePopup(false);
    Bind(btnShutdown.Get(), this, {});
    Bind(btnLogout.Get(), this, {});
}

} // namespace pagelift
