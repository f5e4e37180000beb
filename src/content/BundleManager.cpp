/*
 * Fills a theme's tables of models, sprites, music, sounds and sample pictures from an asset
 * bundle, finding many of the assets by patterns in their paths. LoadAssetBundle only passes the
 * request to Preload; FillTables does the filling once there is a bundle. Models come first,
 * because their names are then used to look up animators, sounds and samples. An asset that cannot
 * be loaded is left out and the rest still load.
 */
#include "src/content/BundleManager.h"

#include "src/shell/DebugUtils.h"
#include "src/shell/Preload.h"

#include <algorithm>
#include <array>

namespace pagelift {

namespace {

// GetString uses the AssetResource value as the index, so the order here must follow that enum.
constexpr std::array<const char*, 9> assetNames = { "background", "backgroundmenu", "backgroundscan", "backgroundmusic",
    "boundaries", "playbutton", "scanbutton", "sendbutton", "samples" };

void LogError(std::string_view function, std::string_view message)
{
    DebugUtils::PrintLog(BundleManager::TAG, function, message, DebugUtils::LogType::Error);
}

// A case-sensitive match anywhere in the path, folders included; the order of the paths is kept.
std::vector<std::string> PathsContaining(const std::vector<std::string>& paths, std::string_view part)
{
    std::vector<std::string> found;
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(found),
        [&](const std::string& path) { return path.find(part) != std::string::npos; });
    return found;
}

std::string FileNameOf(std::string_view path)
{
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "dog_sound_bark.wav" gives "bark": after the last underscore, up to the last point.
std::string ClipNameOf(std::string_view path)
{
    // Only the part after the last underscore counts: "dog_sound_big_bark.wav" also gives "bark".
    // Clips of one model therefore need different last parts.
    auto underscore = path.rfind('_');
    std::string_view tail = underscore == std::string_view::npos ? path : path.substr(underscore + 1);
    auto point = tail.rfind('.');
    return std::string(point == std::string_view::npos ? tail : tail.substr(0, point));
}

} // namespace

std::string BundleManager::GetString(AssetResource resource)
{
    // A value past the end of the table gives an empty string.
    auto index = static_cast<std::size_t>(resource);
    return index < assetNames.size() ? assetNames[index] : "";
}

bool BundleManager::LoadAssetBundle(const Theme& theme, const std::vector<Dlc>& dlcs)
{
    if (!Preload::Instance) {
        LogError("LoadAssetBundle", "no start-up controller to load the archive on");
        return false;
    }
    // The true returned below means only that the request was handed over; it says nothing about
    // how the loading went.
    Preload::Instance->LoadBundle(theme, dlcs);
    return true;
}

void BundleManager::FillTables(const AssetBundle& bundle, const std::vector<Dlc>& dlcs, const MaterialPtr& unlitMaterial)
{
    ListModels = LoadModel(bundle, dlcs, unlitMaterial);
    UISprites = LoadThemeUI(bundle);
    BackgroundMusic = LoadThemeSound(bundle);
    // This and the sample table need ListModels as just filled above; run earlier, they would work
    // from the previous models.
    ListAudios = LoadAudios(bundle, ListModels);
    DictionaryModelSamples = LoadModelSampleTextures(bundle, ListModels);
}

void BundleManager::ClearTables()
{
    ListModels.Clear();
    UISprites.clear();
    BackgroundMusic.reset();
    ListAudios.Clear();
    DictionaryModelSamples.reset();
}

ModelTable BundleManager::LoadModel(const AssetBundle& bundle, const std::vector<Dlc>& dlcs, const MaterialPtr& unlitMaterial)
{
    const std::vector<std::string>& paths = bundle.AssetPaths();
    ModelTable models;
    LoadModelFromBundle(bundle, models, PathsContaining(paths, "/model/default/"), unlitMaterial);
    // Every DLC the theme lists counts, owned or not: the archive only holds
    // what the account may show.
    for (const Dlc& dlc : dlcs) {
        // An entry without content names no folder to search, so it is logged and the other DLCs
        // still load.
        if (dlc.content.empty()) {
            LogError("LoadModel", "Dlc content is null or empty (dlcId " + std::to_string(dlc.dlcId) + ")");
            continue;
        }
        // The slashes on both sides make the folder name match whole: content "dog" finds
        // "/model/dog/" but not "/model/dogs/".
        LoadModelFromBundle(bundle, models, PathsContaining(paths, "/model/" + dlc.content + "/"), unlitMaterial);
    }
    LoadModelAnimation(models, bundle, paths);
    return models;
}

void BundleManager::LoadModelFromBundle(const AssetBundle& bundle, ModelTable& models, const std::vector<std::string>& paths,
    const MaterialPtr& unlitMaterial)
{
    for (const std::string& path : paths) {
        ModelTemplatePtr model = bundle.LoadModel(path);
        if (!model) {
            LogError("LoadModelFromBundle", "cannot load the model " + path);
            continue;
        }
        model->localEulerAngles = { 0.0f, -90.0f, 0.0f };
        model->localScale = { 2.0f, 2.0f, 2.0f };
        model->localPosition = { 0.0f, 0.0f, 0.0f };
        model->SetSharedMaterial(unlitMaterial);
        model->active = false;
        // Taken out before the call below: read in the same argument list as the move, the pointer
        // could already be empty.
        std::string name = model->Name();
        models.Set(std::move(name), std::move(model));
    }
}

void BundleManager::LoadModelAnimation(ModelTable& models, const AssetBundle& bundle, const std::vector<std::string>& paths)
{
    for (auto& [name, model] : models) {
        std::vector<std::string> found = PathsOfModel(paths, name, "_animator", ".");
        // Looks for file names starting "dog_animator." for a model "dog" and takes the first
        // match. A model without a controller is logged but stays in the table.
        AnimatorControllerPtr controller = found.empty() ? nullptr : bundle.LoadAnimatorController(found.front());
        if (!controller) {
            LogError("LoadModelAnimation", "Cannot find animator for [" + name + ", " + model->Name() + "]");
            continue;
        }
        model->controller = std::move(controller);
    }
}

ModelAudioTable BundleManager::LoadAudios(const AssetBundle& bundle, const ModelTable& models)
{
    ModelAudioTable audios;
    for (const auto& entry : models) {
        const std::string& name = entry.first;
        // Here the model name must be followed by "_sound_", as in "dog_sound_bark.wav". The table
        // is only touched when a clip has loaded, so a model without sounds adds no entry.
        for (const std::string& path : PathsOfModel(bundle.AssetPaths(), name, "_sound", "_")) {
            if (AudioClipPtr clip = bundle.LoadAudioClip(path))
                audios[name].Set(ClipNameOf(path), std::move(clip));
        }
    }
    return audios;
}

// Missing sprites leave no gap, so later ones move up: a position in the result does not tell
// which resource it holds.
std::vector<SpritePtr> BundleManager::LoadThemeUI(const AssetBundle& bundle)
{
    std::vector<SpritePtr> sprites;
    for (AssetResource resource :
        { AssetResource::BackgroundMenu, AssetResource::BackgroundScan, AssetResource::PlayButton, AssetResource::SendButton }) {
        std::string name = GetString(resource);
        if (!bundle.Contains(name))
            continue;
        if (SpritePtr sprite = bundle.LoadSprite(name))
            sprites.push_back(std::move(sprite));
    }
    return sprites;
}

AudioClipPtr BundleManager::LoadThemeSound(const AssetBundle& bundle)
{
    std::string name = GetString(AssetResource::BackgroundMusic);
    // A missing clip and one that fails to load both end as null and give the same log line.
    AudioClipPtr clip = bundle.Contains(name) ? bundle.LoadAudioClip(name) : nullptr;
    if (!clip)
        LogError("LoadThemeSound", "Background music not found.");
    return clip;
}

std::optional<ModelSampleTable> BundleManager::LoadModelSampleTextures(const AssetBundle& bundle, const ModelTable& models)
{
    // Built with += : g++ 12 at -O3 falsely reports -Wrestrict on "/" + std::string&&.
    std::string folder = "/";
    folder += GetString(AssetResource::Samples);
    folder += '/';
    std::vector<std::string> samplePaths = PathsContaining(bundle.AssetPaths(), folder);
    // No sample folder gives nullopt, while a folder whose files all fail the tests below gives an
    // empty table.
    if (samplePaths.empty()) {
        LogError("LoadModelSampleTextures", "Sample textures not found.");
        return std::nullopt;
    }
    const std::vector<std::string> names = models.Keys();
    ModelSampleTable samples;
    for (const std::string& path : samplePaths) {
        auto marker = path.find("_sample_");
        // The name test covers the whole path and only filters; the key comes from the file name
        // below. The marker has to be found before its position is used for cutting.
        if (!ContainsAny(path, names) || marker == std::string::npos)
            continue;
        // For "ui/samples/dog_sample_big_bark.png" the part before the marker is "ui/samples/dog",
        // which gives the model "dog". Skipping the 8 characters of "_sample_" leaves
        // "big_bark.png", cut at its first point and shown as "big bark".
        std::string model = FileNameOf(std::string_view(path).substr(0, marker));
        std::string caption = path.substr(marker + 8);
        caption = caption.substr(0, caption.find('.'));
        std::replace(caption.begin(), caption.end(), '_', ' ');
        TexturePtr texture = bundle.LoadTexture(path);
        if (!texture)
            continue;
        std::vector<ModelSample>& list = samples[model];
        // The size before the insertion is the sample's number, so each model counts 0, 1, 2 in
        // path order, and a texture that failed to load uses up no number.
        list.push_back(ModelSample { static_cast<int>(list.size()), std::move(caption), std::move(texture) });
    }
    return samples;
}

// An empty list of values gives false, so without models no sample is kept.
bool BundleManager::ContainsAny(std::string_view source, const std::vector<std::string>& values)
{
    return std::any_of(values.begin(), values.end(), [&](const std::string& value) { return source.find(value) != std::string_view::npos; });
}

// Prefers file names that start with the model, suffix and end mark, and falls back to a looser
// search only when there are none. For "cat" with "_sound" and "_", "cat_sound_meow.wav" is taken
// and "bobcat_sound_hiss.wav" is not. If only "cat_sound1.wav" exists, the fallback finds it,
// since it needs just "cat_sound" somewhere in the path.
std::vector<std::string> BundleManager::PathsOfModel(const std::vector<std::string>& paths, const std::string& model,
    std::string_view suffix, std::string_view exactEnd)
{
    std::string prefix = model + std::string(suffix);
    std::string exactStart = prefix + std::string(exactEnd);
    std::vector<std::string> exact;
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(exact),
        [&](const std::string& path) { return FileNameOf(path).starts_with(exactStart); });
    return exact.empty() ? PathsContaining(paths, prefix) : exact;
}

} // namespace pagelift
