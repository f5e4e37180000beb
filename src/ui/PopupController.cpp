#include "ui/PopupController.h"

#include "core/GameObject.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace pagelift {

void PopupController::SetContent(const std::string& content, bool canConfirm)
{
    if (txtContent)
        txtContent->SetText(content);
    if (btnConfirm)
        btnConfirm->GetGameObject().SetActive(canConfirm);
}

void PopupController::ClosePopup()
{
    GetGameObject().SetActive(false);
}

} // namespace pagelift
