#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/io/AssetArchive.h"
#include "engine/model/AnimatorController.h"
#include "engine/model/ModelTemplate.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace pagelift {

class MainThreadQueue;

// An opened theme asset archive with typed loads: models (".glb"),
// animation controllers (JSON), textures and pictures (PNG, JPEG) and audio
// clips (WAV, Ogg). Assets are named as the archive names them: by full
// path or bare name. A load that fails gives none and one log line. What
// was loaded stays valid after Release.
class AssetBundle {
public:
    explicit AssetBundle(std::unique_ptr<AssetArchive> archive);

    // None when the archive cannot be opened (AssetArchive logs why).
    static std::unique_ptr<AssetBundle> Open(const std::filesystem::path& path);
    // Opens on a worker thread and hands the bundle (or none) to `done` on the
    // main thread through `queue`.
    static void OpenAsync(std::filesystem::path path, MainThreadQueue& queue, std::function<void(std::unique_ptr<AssetBundle>)> done);

    const std::vector<std::string>& AssetPaths() const { return archive_->AssetPaths(); }
    bool Contains(std::string_view pathOrName) const { return archive_->Contains(pathOrName); }
    const AssetArchive& Archive() const { return *archive_; }

    // The model is named after the asset's bare name ("sea turtle" for
    // ".../sea turtle.glb"), whatever its nodes are called.
    ModelTemplatePtr LoadModel(std::string_view pathOrName) const;
    AnimatorControllerPtr LoadAnimatorController(std::string_view pathOrName) const;
    TexturePtr LoadTexture(std::string_view pathOrName) const;
    SpritePtr LoadSprite(std::string_view pathOrName) const;
    AudioClipPtr LoadAudioClip(std::string_view pathOrName) const;

    void Release() { archive_->Release(); }

private:
    std::unique_ptr<AssetArchive> archive_;
};

} // namespace pagelift
