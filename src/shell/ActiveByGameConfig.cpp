/*
 * Sets the object's active state from a configuration number: exactly 1 shows it, and other values
 * hide it.
 */
#include "src/shell/ActiveByGameConfig.h"

#include "src/shell/GameConfig.h"
#include "engine/core/GameObject.h"

namespace pagelift {

void ActiveByGameConfig::Awake()
{
    GetGameObject().SetActive(GameConfigStatic::config.Config_InstructionInGame == 1);
}

} // namespace pagelift
