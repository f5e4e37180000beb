#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Texture.h"
#include "src/content/BundleManager.h"

#include <map>
#include <string>
#include <string_view>

namespace pagelift {

class GameObject;
class Image;
class Text;

// The model scene's main view: a hidden copy of every model under
// `modelContainer`, one of them shown with a chosen texture, under a header.
class MainSampleTexture : public Component {
public:
    static constexpr const char* TAG = "MainSampleTexture";

    Ref<Text> modelHeader;
    Ref<Image> modelImage;
    Ref<GameObject> modelContainer;
    // Model name to the model's copy.
    std::map<std::string, Ref<GameObject>, std::less<>> DictionarySampleModels;

    // Copies every template under `modelContainer`, in the table's order;
    // the templates are inactive, so the copies start hidden.
    void InitializeModels(const ModelTable& listModels);
    void SetText(const std::string& text);
    // A flat picture of a texture, for scene controls.
    void SetModelImage(const TexturePtr& texture);
    void HideAllModels();
    // Shows the copy of `name` alone; a name without a copy shows none.
    void SetModel(std::string_view name);
    // Puts `texture` on every renderer of `model`'s copy and its active parts.
    void UpdateTexture(std::string_view model, const TexturePtr& texture);

    bool IsFailedConfig() const { return !modelHeader || !modelImage; }

private:
    bool CheckConfig(const char* function) const;
};

} // namespace pagelift
