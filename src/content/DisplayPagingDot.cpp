/*
 * Keeps a list of dots in step with their objects and lets at most the dot chosen through
 * SelectDot show as selected.
 */
#include "src/content/DisplayPagingDot.h"

#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

void DisplayPagingDot::GenerateDots(int count)
{
    if (!dotTemplate) {
        DebugUtils::PrintLog("DisplayPagingDot", "GenerateDots", "the dot template is missing", DebugUtils::LogType::Error);
        return;
    }
    if (!dots)
        dots.emplace();
    // A count of zero or less adds nothing. To rebuild the row, call RemoveDots first.
    for (int i = 0; i < count; ++i)
        dots->push_back(dotTemplate(&GetGameObject()));
}

void DisplayPagingDot::SelectDot(int index)
{
    if (!dots || index < 0 || index >= static_cast<int>(dots->size()))
        return;
    // Must come before selecting, or the previous dot would stay marked.
    DeselectAll();
    if (DotBehavior* dot = (*dots)[index].Get())
        dot->SetSelect(true);
}

void DisplayPagingDot::DeselectAll()
{
    if (!dots)
        return;
    for (const Ref<DotBehavior>& dot : *dots) {
        if (dot && dot->IsSelected)
            dot->SetSelect(false);
    }
}

void DisplayPagingDot::RemoveDots()
{
    if (!dots)
        return;
    for (const Ref<DotBehavior>& dot : *dots) {
        if (dot)
            GameObject::Destroy(&dot->GetGameObject());
    }
    // Drops the references to the destroyed dots, so the next generated dot has index 0 again.
    dots->clear();
}

} // namespace pagelift
