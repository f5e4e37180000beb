/*
 * Keeps a popup's header and message, copies them to whichever text parts are wired, and shows or
 * hides the root panel. Derived popups use BindAction to attach their button actions.
 */
#include "src/ui/Popup.h"

#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace pagelift {

void Popup::SetHeader(std::string text)
{
    header = std::move(text);
    if (txtHeader)
        txtHeader->SetText(header);
}

void Popup::SetMessage(std::string text)
{
    message = std::move(text);
    if (txtMessage)
        txtMessage->SetText(message);
}

void Popup::TogglePopup(bool state)
{
    if (UI)
        UI->SetActive(state);
}

bool Popup::IsActive() const
{
    return UI && UI->ActiveSelf();
}

void Popup::OpenPopup(const std::string& header, const std::string& message)
{
    SetHeader(header);
    SetMessage(message);
    TogglePopup(true);
}

void Popup::NotImplemented(const char* operation) const
{
    DebugUtils::PrintLog(GetGameObject().Name(), operation, "not implemented: open this popup with its actions",
        DebugUtils::LogType::Error);
}

void Popup::BindAction(Button* button, const std::function<void()>& action)
{
    if (!button)
        return;
    // Listeners are keyed by this popup, so removing first keeps repeated openings from stacking
    // actions on one button.
    button->onClick.Remove(this);
    if (action)
        button->onClick.Add(this, [action] { action(); });
}

} // namespace pagelift
