#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/model/AssetBundle.h"
#include "engine/model/ModelTemplate.h"
#include "src/content/ModelSample.h"
#include "src/content/OrderedMap.h"
#include "src/server/ServerRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// Asset names the theme archive uses for its shared pictures and music.
enum class AssetResource {
    Background = 0,
    BackgroundMenu = 1,
    BackgroundScan = 2,
    BackgroundMusic = 3,
    Boundaries = 4,
    PlayButton = 5,
    ScanButton = 6,
    SendButton = 7,
    Samples = 8,
};

using ModelTable = OrderedMap<ModelTemplatePtr>;
using ModelAudioTable = OrderedMap<OrderedMap<AudioClipPtr>>;
using ModelSampleTable = OrderedMap<std::vector<ModelSample>>;

// The current theme's content, sorted out of its asset archive into shared
// tables that the menu, the scan scene and the model scene read. Each load
// replaces every table at once; between loads they keep the last theme's.
// Main thread only.
class BundleManager {
public:
    static constexpr const char* TAG = "BundleManager";

    // Model name to model template: default models first, then each DLC's
    // in the theme's DLC order, each in archive order.
    static inline ModelTable ListModels;
    // Those of "backgroundmenu", "backgroundscan", "playbutton", "sendbutton"
    // the archive holds, in that order.
    static inline std::vector<SpritePtr> UISprites;
    static inline AudioClipPtr BackgroundMusic;
    // Model name to clip name to clip, for the models that have sounds.
    static inline ModelAudioTable ListAudios;
    // Model name to its samples in archive order; none when the archive has none.
    static inline std::optional<ModelSampleTable> DictionaryModelSamples;

    static std::string GetString(AssetResource resource);

    // Starts loading `theme`'s archive into the tables on the start-up
    // controller and returns at once.
    static bool LoadAssetBundle(const Theme& theme, const std::vector<Dlc>& dlcs);

    // Fills every table from an opened archive, in one go.
    static void FillTables(const AssetBundle& bundle, const std::vector<Dlc>& dlcs, const MaterialPtr& unlitMaterial);
    // Empties every table (a fresh start, as at launch).
    static void ClearTables();

    static ModelTable LoadModel(const AssetBundle& bundle, const std::vector<Dlc>& dlcs, const MaterialPtr& unlitMaterial);
    static void LoadModelFromBundle(const AssetBundle& bundle, ModelTable& models, const std::vector<std::string>& paths,
        const MaterialPtr& unlitMaterial);
    static void LoadModelAnimation(ModelTable& models, const AssetBundle& bundle, const std::vector<std::string>& paths);
    static ModelAudioTable LoadAudios(const AssetBundle& bundle, const ModelTable& models);
    static std::vector<SpritePtr> LoadThemeUI(const AssetBundle& bundle);
    static AudioClipPtr LoadThemeSound(const AssetBundle& bundle);
    static std::optional<ModelSampleTable> LoadModelSampleTextures(const AssetBundle& bundle, const ModelTable& models);

    static bool ContainsAny(std::string_view source, const std::vector<std::string>& values);
    // The archive paths of `model`'s assets named `<model><suffix>`: those
    // whose file name starts with `<model><suffix><exactEnd>` ("dog_animator."
    // is dog's animator, never hotdog's), else any path that holds
    // `<model><suffix>`, for archives packed by other conventions.
    static std::vector<std::string> PathsOfModel(const std::vector<std::string>& paths, const std::string& model,
        std::string_view suffix, std::string_view exactEnd);
};

} // namespace pagelift
