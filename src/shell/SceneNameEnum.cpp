/*
 * Checks while compiling that the last scene's value still picks its own name from the table.
 */
#include "src/shell/SceneNameEnum.h"

namespace pagelift {

static_assert(SceneNameEnum::Name(SceneName::SelectTheme) == "SelectTheme");

} // namespace pagelift
