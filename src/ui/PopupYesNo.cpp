/*
 * Asks a question with two captioned buttons, each bound to its own action for as long as the
 * popup is open. The shorter opening supplies default captions and forwards to the longer one.
 */
#include "src/ui/PopupYesNo.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace pagelift {

namespace {

void SetCaption(Button* button, const std::string& caption)
{
    if (!button)
        return;
    if (auto* text = button->GetGameObject().GetComponentInChildren<Text>(true))
        text->SetText(caption);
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
    BindAction(btnYes.Get(), action1);
    BindAction(btnNo.Get(), action2);
    // The panel is shown last, so it appears with its texts, captions and actions already in
    // place.
    TogglePopup(true);
}

void PopupYesNo::ClosePopup()
{
    TogglePopup(false);
    // Only the buttons lose their actions; action1 and action2 keep their values until the next
    // opening.
    BindAction(btnYes.Get(), {});
    BindAction(btnNo.Get(), {});
}

} // namespace pagelift
