#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/InstructionPanel.h"

#include <vector>

namespace pagelift {

// The instruction pages of a screen, shown one at a time in order: start
// opens the first, "next" moves one page on (and stays on the last), "skip"
// closes them all.
class InstructionManager : public Component {
public:
    std::vector<Ref<InstructionPanel>> InstructionPanels;

    void StartInstruction() { SetCurrentPanel(0); }
    void PressNext() { SetCurrentPanel(currentPanel + 1); }
    void PressSkip() { DeactiveAllPanels(); }
    void StopInstruction() { DeactiveAllPanels(); }

    int CurrentPanel() const { return currentPanel; }
    // An index outside the pages is ignored.
    void SetCurrentPanel(int index);
    void ChangePanel(int index);
    void DeactiveAllPanels();

private:
    int currentPanel = 0;
};

} // namespace pagelift
