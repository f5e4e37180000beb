#pragma once

#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/AnimationClip.h"
#include "src/ui/Modal.h"

#include <glm/glm.hpp>

#include <vector>

namespace pagelift {

class Animator;
class Button;
class Text;

// The dialog with a title, a body and a row of button slots. A template
// sets the parts below; the number of slots is the most buttons it shows.
class GenericModal : public Modal {
public:
    struct ButtonBackground {
        ButtonColor Color = ButtonColor::Yes;
        SpritePtr Sprite;
    };

    Ref<Text> m_Title;
    Ref<Text> m_Body;
    std::vector<Ref<Button>> m_Buttons;
    Ref<Animator> m_Animator;
    AnimationClipPtr m_Clip_Show;
    AnimationClipPtr m_Clip_Close;
    std::vector<ButtonBackground> m_ButtonBackgrounds;
    glm::vec2 textButtonSize { 320.0f, 96.0f };
    glm::vec2 iconButtonSize { 120.0f, 120.0f };

    void Created() override;
    void Show(const ModalContentBase& modalContent, const std::vector<ModalButton>& modalButton) override;
    // Plays the closing clip; the dialog goes when it has run to its end.
    void Close() override;

private:
    void SetUpSlot(Button& slot, const ModalButton& button);
    void Press(Button& slot, const ModalButton& button);
    SpritePtr BackgroundFor(ButtonColor color) const;
    void FinishAnimationClose();
};

} // namespace pagelift
