/*
 * Waits in a routine for the image to get a sprite or a texture, then destroys the object it sits
 * on.
 */
#include "src/shell/WaitForLoaded.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace pagelift {

void WaitForLoaded::Start()
{
    StartRoutine(C_WaitForPicture());
}

Routine WaitForLoaded::C_WaitForPicture()
{
    // While the image reference is unset the wait goes on, so the placeholder stays.
    co_await Until([this] { return image && (image->sprite || image->texture); });
    GameObject::Destroy(&GetGameObject());
}

} // namespace pagelift
