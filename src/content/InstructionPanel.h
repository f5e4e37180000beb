#pragma once

#include "engine/core/Component.h"

namespace pagelift {

// One page of the instructions: an overlay that is open exactly while its
// object is active.
class InstructionPanel : public Component {
public:
    bool IsOpened = false;

    void Open();
    void Close();

protected:
    void OnEnable() override { IsOpened = true; }
    void OnDisable() override { IsOpened = false; }
};

} // namespace pagelift
