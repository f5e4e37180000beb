#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "src/content/ModelSample.h"

#include <string>

namespace pagelift {

class Image;
class Text;

// One item of the sample row: the sample's thumbnail and caption. Its
// button raises OnSelectItem with the sample it shows.
class ModelSampleItem : public Component {
public:
    static constexpr const char* TAG = "ModelSampleItem";

    Ref<Text> sampleHeader;
    Ref<Image> sampleTexture;
    Event<ModelSample> OnSelectItem;

    const ModelSample& Sample() const { return _sample; }
    // Stores the sample and shows its caption and thumbnail.
    void SetSample(ModelSample sample);
    void SetModelSample(ModelSample sample) { SetSample(std::move(sample)); }
    void SetHeader(const std::string& header);
    void SetTexture(const TexturePtr& texture);
    void PressOnItem();

    bool IsFailedConfig() const { return !sampleHeader || !sampleTexture; }

private:
    void LogMissingReferences(const char* function) const;

    ModelSample _sample;
};

} // namespace pagelift
