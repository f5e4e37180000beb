#include "ActiveByGameConfig.h"

#include "GameConfig.h"
#include "core/GameObject.h"

namespace pagelift {

void ActiveByGameConfig::Awake()
{
    GetGameObject().SetActive(GameConfigStatic::config.Config_InstructionInGame == 1);
}

} // namespace pagelift
