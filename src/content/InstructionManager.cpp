/*
 * Switches between instruction pages by closing the open ones before opening the requested one.
 */
#include "src/content/InstructionManager.h"

namespace pagelift {

void InstructionManager::SetCurrentPanel(int index)
{
    // With three pages, "next" on page 2 asks for 3 and returns here, so the last page stays open.
    if (index < 0 || index >= static_cast<int>(InstructionPanels.size()))
        return;
    currentPanel = index;
    ChangePanel(index);
}

void InstructionManager::ChangePanel(int index)
{
    if (InstructionPanels.empty())
        return;
    DeactiveAllPanels();
    if (index >= 0 && index < static_cast<int>(InstructionPanels.size()) && InstructionPanels[index])
        InstructionPanels[index]->Open();
}

void InstructionManager::DeactiveAllPanels()
{
    for (const Ref<InstructionPanel>& panel : InstructionPanels) {
        if (panel && panel->IsOpened)
            panel->Close();
    }
}

} // namespace pagelift
