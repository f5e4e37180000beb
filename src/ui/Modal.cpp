/*
 * Ends a dialog by destroying its whole object, passes its pointer to listeners on destruction,
 * and hides and disables one whose configuration failed.
 */
#include "src/ui/Modal.h"

#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

void Modal::Close()
{
    GameObject::Destroy(&GetGameObject());
}

void Modal::OnDestroy()
{
    OnModalDestroy.Invoke(this);
}

void Modal::FailConfig()
{
    failedConfig_ = true;
    DebugUtils::PrintLog("Modal", "Created", "Missing references.", DebugUtils::LogType::Error);
    GetGameObject().SetActive(false);
    SetEnabled(false);
}

} // namespace pagelift
