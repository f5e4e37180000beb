#include "shell/WaitForLoaded.h"

#include "core/GameObject.h"
#include "ui/Image.h"

namespace pagelift {

void WaitForLoaded::Start()
{
    StartRoutine(C_WaitForPicture());
}

Routine WaitForLoaded::C_WaitForPicture()
{
    co_await Until([this] { return image && (image->sprite || image->texture); });
    GameObject::Destroy(&GetGameObject());
}

} // namespace pagelift
