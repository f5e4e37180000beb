/*
 * Shows a single body text with opening and closing animations. Created checks the parts and adds
 * the listener that destroys the object once the closing clip ends, so it has to run before Show
 * and Close.
 */
#include "src/ui/LoadingModal.h"

#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"

namespace pagelift {

void LoadingModal::Created()
{
    if (!m_Body || !m_Animator) {
        FailConfig();
        return;
    }
    m_Animator->onStateFinished.Add(this, [this](const std::string& state) {
        // The end of the opening clip is reported here as well and is passed over.
        if (state == "Close")
            GameObject::Destroy(&GetGameObject());
    });
}

void LoadingModal::Show(const ModalContentBase& modalContent, const std::vector<ModalButton>&)
{
    if (IsFailedConfig())
        return;
    m_Animator->Play("Show");
    if (const auto* content = dynamic_cast<const LoadingModalContent*>(&modalContent))
        m_Body->SetText(content->Body);
    else
        DebugUtils::PrintLog("LoadingModal", "Show", "the content is not a LoadingModalContent", DebugUtils::LogType::Error);
}

void LoadingModal::Close()
{
    // Without a usable animator no end of a clip would ever arrive, so the base class closes the
    // dialog directly.
    if (IsFailedConfig() || !m_Animator) {
        Modal::Close();
        return;
    }
    m_Animator->Play("Close");
}

void LoadingModal::UpdateBody(const std::string& text)
{
    // Without a body the text is dropped, so progress updates may also reach a dialog whose
    // template failed.
    if (m_Body)
        m_Body->SetText(text);
}

} // namespace pagelift
