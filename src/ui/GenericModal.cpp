/*
 * Fills a dialog template with a title, a body and buttons, and runs its opening and closing
 * animations. Created has to run before Show: it checks the template's parts, hides the slots and
 * listens for the end of the animation. A press runs the button's callback and may start the
 * closing clip, and the object is destroyed when that clip reports its end. A template with
 * missing parts is marked as failed, after which Show does nothing and Close skips the animation.
 */
#include "src/ui/GenericModal.h"

#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace pagelift {

namespace {

constexpr const char* TAG = "GenericModal";

} // namespace

void GenericModal::Created()
{
    // One empty slot fails the whole template, because Show uses the slots without checking them.
    // A template with no slots at all passes.
    const bool slotMissing = std::any_of(m_Buttons.begin(), m_Buttons.end(), [](const Ref<Button>& slot) { return !slot; });
    if (!m_Title || !m_Body || slotMissing || !m_Animator) {
        FailConfig();
        return;
    }
    // Slots start hidden, so those that get no button in Show stay out of sight.
    for (const Ref<Button>& slot : m_Buttons)
        slot->GetGameObject().SetActive(false);
    m_Animator->onStateFinished.Add(this, [this](const std::string& state) {
        // The finished "Show" state arrives here too and must not destroy the dialog. The name has
        // to match the one Close plays.
        if (state == "Close")
            FinishAnimationClose();
    });
}

void GenericModal::Show(const ModalContentBase& modalContent, const std::vector<ModalButton>& modalButton)
{
    if (IsFailedConfig())
        return;
    m_Animator->Play("Show");
    if (const auto* content = dynamic_cast<const GenericModalContent*>(&modalContent)) {
        m_Title->SetText(content->Title);
        m_Body->SetText(content->Body);
    } else {
        // Wrong content is only logged; the buttons are still set up, so the dialog can be closed
        // through them.
        DebugUtils::PrintLog(TAG, "Show", "the content is not a GenericModalContent", DebugUtils::LogType::Error);
    }
    for (std::size_t i = 0; i < modalButton.size(); ++i) {
        // With 3 slots and 5 buttons, the first 3 are set up and the fourth ends the loop with one
        // message that asks for 5 slots.
        if (i >= m_Buttons.size()) {
            const std::string given = std::to_string(modalButton.size());
            DebugUtils::PrintLog(TAG, "Show",
                "Maximum number of buttons of this modal is " + std::to_string(m_Buttons.size()) + ". But " + given
                    + " ModalButton was given. To display all buttons increase the size of the button array to at least "
                    + given,
                DebugUtils::LogType::Error);
            return;
        }
        SetUpSlot(*m_Buttons[i], modalButton[i]);
    }
}

void GenericModal::SetUpSlot(Button& slot, const ModalButton& button)
{
    GameObject& object = slot.GetGameObject();
    object.SetActive(button.IsActive);
    // A colour without a listed background clears the picture the template had on the slot.
    if (auto* image = object.GetComponent<Image>())
        image->sprite = BackgroundFor(button.Color);
    const bool textButton = ModalButton::IsTextButton(button.Color);
    if (auto* rect = object.GetComponent<RectTransform>())
        rect->sizeDelta = textButton ? textButtonSize : iconButtonSize;
    if (GameObject* caption = object.FindChild("Text")) {
        // An icon button hides its caption and leaves the text in it unchanged.
        caption->SetActive(textButton);
        if (auto* text = caption->GetComponent<Text>(); text && textButton)
            text->SetText(button.Text);
    }
    // The button is captured as a copy because the caller's list may be gone by the time of the
    // press.
    slot.onClick.Add(this, [this, &slot, button] { Press(slot, button); });
}

// A button acts once: after its first press its handler is gone, so a button
// that keeps the dialog open does nothing when pressed again.
void GenericModal::Press(Button& slot, const ModalButton& button)
{
    // The callback runs before closing starts, so it still finds this dialog in place.
    if (button.Callback)
        button.Callback();
    if (button.CloseModalOnClick)
        Close();
    // Must stay last: the button parameter refers to the copy inside the handler removed here, so
    // it may not be read afterwards.
    slot.onClick.Remove(this);
}

SpritePtr GenericModal::BackgroundFor(ButtonColor color) const
{
    // The first entry for a colour wins; later duplicates are ignored.
    for (const ButtonBackground& background : m_ButtonBackgrounds) {
        if (background.Color == color)
            return background.Sprite;
    }
    return nullptr;
}

void GenericModal::Close()
{
    // A dialog whose template failed never animates; it goes at once so that
    // code waiting for no open dialog is not held up by it.
    if (IsFailedConfig() || !m_Animator) {
        Modal::Close();
        return;
    }
    // Only starts the clip. The object lives on until the listener added in Created hears that
    // "Close" has finished.
    m_Animator->Play("Close");
}

void GenericModal::FinishAnimationClose()
{
    GameObject::Destroy(&GetGameObject());
}

} // namespace pagelift
