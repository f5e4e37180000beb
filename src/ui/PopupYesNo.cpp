#include "ui/PopupYesNo.h"

#include "core/GameObject.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace pagelift {

namespace {

void SetCaption(Button* button, const std::string& caption)
{
    if (!button)
        return;
    if (auto* text = button->GetGameObject().GetComponentInChildren<Text>(true))
        text->SetText(caption);
}

void Bind(Button* button, const void* owner, const std::function<void()>& action)
{
    if (!button)
        return;
    button->onClick.Remove(owner);
    if (action)
        button->onClick.Add(owner, [action] { action(); });
}

} // namespace

void PopupYesNo::OpenPopupYesNo(const std::string& header, const std::string& message, std::function<void()> yes,
    std::function<void()> no)
{
    OpenPopupYesNo(header, message, "Yes", "Cancel", std::move(yes), std::move(no));
}

void PopupYesNo::OpenPopupYesNo(const std::string& header, const std::string& message, const std::string& button1,
    const std::string& button2, std::function<void()> yes, std::function<void()> no)
{
    SetHeader(header);
    SetMessage(message);
    SetCaption(btnYes.Get(), button1);
    SetCaption(btnNo.Get(), button2);
    action1 = std::move(yes);
    action2 = std::move(no);
    Bind(btnYes.Get(), this, action1);
    Bind(btnNo.Get(), this, action2);
    TogglePopup(true);
}

void PopupYesNo::ClosePopup()
{
    TogglePopup(false);
    Bind(btnYes.Get(), this, {});
    Bind(btnNo.Get(), this, {});
}

} // namespace pagelift
