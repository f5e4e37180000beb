/*
 * Holds one sample, shows its caption and thumbnail, and passes the whole sample to the listeners
 * of OnSelectItem when pressed.
 */
#include "src/scan/ModelSampleItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

void ModelSampleItem::SetSample(ModelSample sample)
{
    // Stored before the references are checked, so a press still reports this sample when the item
    // cannot show it; each setter then logs its own error.
    _sample = std::move(sample);
    SetHeader(_sample.SampleHeader);
    SetTexture(_sample.SampleTexture);
}

void ModelSampleItem::SetHeader(const std::string& header)
{
    if (IsFailedConfig())
        return LogMissingReferences("SetHeader");
    sampleHeader->SetText(header);
}

void ModelSampleItem::SetTexture(const TexturePtr& texture)
{
    if (IsFailedConfig())
        return LogMissingReferences("SetTexture");
    sampleTexture->texture = texture;
}

void ModelSampleItem::PressOnItem()
{
    OnSelectItem.Invoke(_sample);
}

void ModelSampleItem::LogMissingReferences(const char* function) const
{
    DebugUtils::PrintLog(TAG, function, GetGameObject().Name() + ": missing references", DebugUtils::LogType::Error);
}

} // namespace pagelift
