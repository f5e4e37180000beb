#include "src/scan/ScrollSampleTexture.h"

#include "engine/core/GameObject.h"
#include "src/scan/ModelSampleItem.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

void ScrollSampleTexture::GenerateModelSample(const std::vector<ModelSample>& modelSamples)
{
    if (IsFailedConfig()) {
        DebugUtils::PrintLog(TAG, "GenerateModelSample", "Missing references", DebugUtils::LogType::Error);
        return;
    }
    ClearContainer();
    for (std::size_t i = 0; i < modelSamples.size(); ++i) {
        ModelSampleItem* item = modelSampleItem(modelSampleContainer.Get());
        // Named by place, so that tests and the demo can press a given item.
        item->GetGameObject().SetName(ItemName(i));
        item->SetSample(modelSamples[i]);
        item->OnSelectItem.Remove(this);
        item->OnSelectItem.Add(this, [this](const ModelSample& pressed) { ModelSampleSelected(pressed); });
    }
}

// Destroyed objects leave at the end of the frame; hidden at once, the old
// items take no room in the row and no touches while they wait.
void ScrollSampleTexture::ClearContainer()
{
    if (!modelSampleContainer)
        return;
    GameObject& container = *modelSampleContainer;
    for (std::size_t i = 0; i < container.ChildCount(); ++i) {
        GameObject* child = container.Child(i);
        child->SetActive(false);
        GameObject::Destroy(child);
    }
}

std::string ScrollSampleTexture::ItemName(std::size_t position)
{
    return "ModelSampleItem_" + std::to_string(position);
}

void ScrollSampleTexture::ModelSampleSelected(const ModelSample& sample)
{
    OnModelSampleSelected.Invoke(sample);
}

} // namespace pagelift
