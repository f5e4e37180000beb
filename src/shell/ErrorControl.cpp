/*
 * Turns the panel's object on and puts the newest message in place of the previous one.
 */
#include "src/shell/ErrorControl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace pagelift {

void ErrorControl::OnNewError(const std::string& content)
{
    GetGameObject().SetActive(true);
    if (errorContent)
        errorContent->SetText(content);
}

} // namespace pagelift
