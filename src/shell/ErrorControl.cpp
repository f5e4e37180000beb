#include "shell/ErrorControl.h"

#include "core/GameObject.h"
#include "ui/Text.h"

namespace pagelift {

void ErrorControl::OnNewError(const std::string& content)
{
    GetGameObject().SetActive(true);
    if (errorContent)
        errorContent->SetText(content);
}

} // namespace pagelift
