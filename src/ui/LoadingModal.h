#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/AnimationClip.h"
#include "src/ui/Modal.h"

#include <string>

namespace pagelift {

class Animator;
class Text;

// The wait indication: a body alone, whose text may change while it is open.
class LoadingModal : public Modal {
public:
    Ref<Text> m_Body;
    Ref<Animator> m_Animator;
    AnimationClipPtr m_Clip_Show;
    AnimationClipPtr m_Clip_Close;

    void Created() override;
    // The buttons are ignored.
    void Show(const ModalContentBase& modalContent, const std::vector<ModalButton>& modalButton) override;
    void Close() override;
    void UpdateBody(const std::string& text);
};

} // namespace pagelift
