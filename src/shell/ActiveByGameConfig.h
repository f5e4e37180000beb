#pragma once

#include "engine/core/Component.h"

namespace pagelift {

// Shows its object when instructions are switched on in the game
// configuration and hides it otherwise, once, when the object is created.
class ActiveByGameConfig : public Component {
protected:
    void Awake() override;
};

} // namespace pagelift
