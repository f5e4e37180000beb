#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "src/content/ModelSample.h"

#include <functional>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;
class ModelSampleItem;

// The scrolling row of a model's samples: one item per sample, in list
// order, under `modelSampleContainer`. Pressing an item raises
// OnModelSampleSelected with its sample.
class ScrollSampleTexture : public Component {
public:
    static constexpr const char* TAG = "ScrollSampleTexture";

    // Builds one item under the given parent.
    using Template = std::function<ModelSampleItem*(GameObject* parent)>;

    Template modelSampleItem;
    Ref<GameObject> modelSampleContainer;
    Event<ModelSample> OnModelSampleSelected;

    // Replaces the row's items with one per sample.
    void GenerateModelSample(const std::vector<ModelSample>& modelSamples);
    void ClearContainer();
    void ModelSampleSelected(const ModelSample& sample);
    // "ModelSampleItem_<position>", the name of the row's item at `position`.
    static std::string ItemName(std::size_t position);

    bool IsFailedConfig() const { return !modelSampleItem || !modelSampleContainer; }
};

} // namespace pagelift
