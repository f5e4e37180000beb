#pragma once

namespace pagelift {

class GameObject;
class InstructionManager;

// The first-visit instruction pages of the theme selection: overlays that
// walk a new visitor through choosing a theme, colouring a page and
// scanning it, each with "Next" and "Skip" (the last with "Got it").
// Built closed.
class InstructionLayout {
public:
    static InstructionManager* Build(GameObject* parent);
};

} // namespace pagelift
