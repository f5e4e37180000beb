/*
 * Fills a message panel and toggles its confirm button, skipping parts that are not wired; closing
 * deactivates the component's own object.
 */
#include "src/ui/PopupController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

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
