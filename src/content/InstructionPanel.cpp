/*
 * Opens and closes a page by switching its object, leaving IsOpened to the enable and disable
 * hooks.
 */
#include "src/content/InstructionPanel.h"

#include "engine/core/GameObject.h"

namespace pagelift {

void InstructionPanel::Open()
{
    if (!GetGameObject().ActiveSelf())
        GetGameObject().SetActive(true);
}

void InstructionPanel::Close()
{
    if (GetGameObject().ActiveSelf())
        GetGameObject().SetActive(false);
}

} // namespace pagelift
