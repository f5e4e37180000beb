/*
 * Loads models, animator controllers, textures, sprites and audio clips out of one AssetArchive.
 * Each loader asks the archive for the bytes, names the result after the resolved entry and hands
 * the bytes to the matching decoder; sprites go through LoadTexture. Failure at any of the checked
 * steps gives null, and the bundle keeps no loaded asset, so a repeated call does the work again.
 */
#include "engine/model/AssetBundle.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/model/GltfImporter.h"

namespace pagelift {

AssetBundle::AssetBundle(std::unique_ptr<AssetArchive> archive)
    : archive_(std::move(archive))
{
}

std::unique_ptr<AssetBundle> AssetBundle::Open(const std::filesystem::path& path)
{
    auto archive = AssetArchive::Open(path);
    return archive ? std::make_unique<AssetBundle>(std::move(archive)) : nullptr;
}

void AssetBundle::OpenAsync(std::filesystem::path path, MainThreadQueue& queue, std::function<void(std::unique_ptr<AssetBundle>)> done)
{
    // The callback owns done, which may be called after this function has returned; a failed open
    // reaches it as null.
    AssetArchive::OpenAsync(std::move(path), queue, [done = std::move(done)](std::unique_ptr<AssetArchive> archive) {
        done(archive ? std::make_unique<AssetBundle>(std::move(archive)) : nullptr);
    });
}

ModelTemplatePtr AssetBundle::LoadModel(std::string_view pathOrName) const
{
    auto bytes = archive_->Read(pathOrName);
    if (!bytes)
        return nullptr;
    // Resolve's result is used unchecked, relying on the Read above having found the entry, so
    // keep this order in each loader.
    std::string name = AssetArchive::BareName(*archive_->Resolve(pathOrName));
    auto data = GltfImporter::ImportGlb(*bytes, name);
    if (!data)
        return nullptr;
    auto model = ModelTemplate::Create(std::move(*data));
    model->SetName(name);
    return model;
}

AnimatorControllerPtr AssetBundle::LoadAnimatorController(std::string_view pathOrName) const
{
    auto bytes = archive_->Read(pathOrName);
    if (!bytes)
        return nullptr;
    // Parse copies the texts it keeps, so the controller does not depend on bytes, which dies
    // here.
    return AnimatorController::Parse(*bytes, AssetArchive::BareName(*archive_->Resolve(pathOrName)));
}

TexturePtr AssetBundle::LoadTexture(std::string_view pathOrName) const
{
    auto bytes = archive_->Read(pathOrName);
    if (!bytes)
        return nullptr;
    std::string name = AssetArchive::BareName(*archive_->Resolve(pathOrName));
    auto pixels = ImageCodec::Decode(*bytes);
    if (!pixels) {
        Log::Error("AssetBundle", "\"" + name + "\" is not a picture we can decode");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(*pixels));
    texture->name = name;
    return texture;
}

SpritePtr AssetBundle::LoadSprite(std::string_view pathOrName) const
{
    auto texture = LoadTexture(pathOrName);
    if (!texture)
        return nullptr;
    // Copied first because the call below moves texture away, and the order in which arguments are
    // evaluated is not fixed.
    std::string name = texture->name;
    return Sprite::Create(std::move(texture), std::move(name));
}

AudioClipPtr AssetBundle::LoadAudioClip(std::string_view pathOrName) const
{
    auto bytes = archive_->Read(pathOrName);
    if (!bytes)
        return nullptr;
    // The buffer can be given up, since nothing here reads it afterwards.
    return AudioClip::Load(std::move(*bytes), AssetArchive::BareName(*archive_->Resolve(pathOrName)));
}

} // namespace pagelift
