/*
 * Keeps one copy of each model and shows at most one of them through SetModel. InitializeModels
 * must run first, because SetModel and UpdateTexture look the copies up by the table's names.
 * Showing a model and texturing it are separate steps, so UpdateTexture can also change a hidden
 * copy.
 */
#include "src/scan/MainSampleTexture.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/scan/ModifyTrackableEventHandler.h"
#include "src/shell/DebugUtils.h"

namespace pagelift {

void MainSampleTexture::InitializeModels(const ModelTable& listModels)
{
    for (const auto& [name, model] : listModels) {
        // A name without a template gets no entry, so SetModel shows nothing for it and
        // UpdateTexture logs an error.
        if (!model) {
            DebugUtils::PrintLog(TAG, "InitializeModels", name + " has no model to copy", DebugUtils::LogType::Warning);
            continue;
        }
        DictionarySampleModels[name] = model->Instantiate(modelContainer.Get());
    }
}

bool MainSampleTexture::CheckConfig(const char* function) const
{
    // The function name goes into the log, so the message tells which call was left out.
    if (!IsFailedConfig())
        return true;
    DebugUtils::PrintLog(TAG, function, "Missing references", DebugUtils::LogType::Error);
    return false;
}

void MainSampleTexture::SetText(const std::string& text)
{
    if (CheckConfig("SetText"))
        modelHeader->SetText(text);
}

void MainSampleTexture::SetModelImage(const TexturePtr& texture)
{
    if (CheckConfig("SetModelImage"))
        modelImage->texture = texture;
}

void MainSampleTexture::HideAllModels()
{
    for (auto& [name, copy] : DictionarySampleModels) {
        if (copy && copy->ActiveSelf())
            copy->SetActive(false);
    }
}

void MainSampleTexture::SetModel(std::string_view name)
{
    if (!CheckConfig("SetModel"))
        return;
    HideAllModels();
    // The map's transparent comparison lets find take the string_view without building a string.
    if (auto copy = DictionarySampleModels.find(name); copy != DictionarySampleModels.end() && copy->second)
        copy->second->SetActive(true);
}

void MainSampleTexture::UpdateTexture(std::string_view model, const TexturePtr& texture)
{
    if (!CheckConfig("UpdateTexture"))
        return;
    auto copy = DictionarySampleModels.find(model);
    if (copy == DictionarySampleModels.end() || !copy->second) {
        std::string message = "Sample dictionary does not contain key: ";
        message += model;
        DebugUtils::PrintLog(TAG, "UpdateTexture", message, DebugUtils::LogType::Error);
        return;
    }
    // The reference is passed on only after both the lookup and the null check above have
    // succeeded.
    ModifyTrackableEventHandler::BindTexture(*copy->second, texture);
}

} // namespace pagelift
