/*
 * Brings the app up and later loads theme archives. At start it asks the server for the game
 * configuration, and the reply either fills GameConfigStatic and moves on to the Login scene or
 * ends in a dialog whose button quits. A theme load runs as a routine: it opens the theme's
 * archive in the background, fills BundleManager's tables from it and only then records the theme
 * as loaded. The flag bundleLoading makes a later request wait for the one still running.
 */
#include "src/shell/Preload.h"

#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GameConfig.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneRouter.h"
#include "src/content/BundleManager.h"
#include "src/content/BundleVersionChecker.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/SettingsStore.h"
#include "src/server/HttpRequest.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <algorithm>

namespace pagelift {

Preload* Preload::Instance = nullptr;

namespace {

constexpr const char* languageKey = "languageCode";

} // namespace

void Preload::Awake()
{
    Application::SetTargetFrameRate(30);
    Application::SetRunInBackground(true);
    // A second copy leaves before it touches Instance or the settings, so the first controller and
    // its loaded theme stay in place.
    if (Instance && Instance != this) {
        GameObject::Destroy(&GetGameObject());
        return;
    }
    Instance = this;
    GameObject::DontDestroyOnLoad(&GetGameObject());
    SettingsStore& store = SettingsStore::Shared();
    // The default is written only when no code is stored, so a language chosen in an earlier run
    // survives the restart.
    if (!store.HasKey(languageKey))
        store.SetString(languageKey, "VN");
}

void Preload::OnDestroy()
{
    // The check matters when a second copy is destroyed: clearing Instance then would cut off the
    // controller that is still in use.
    if (Instance == this)
        Instance = nullptr;
}

void Preload::Start()
{
    HttpRequest::GET(ConfigScript::DomainUrl() + ConfigPath,
        [this](WebRequest& response) { return OnConfigRead(response); });
}

bool Preload::OnConfigRead(WebRequest& response)
{
    // A failed transfer is handled before parsing, so an error page is never read as a
    // configuration.
    if (response.IsNetworkError() || response.IsHttpError()) {
        DebugUtils::PrintLog(TAG, "Start", "cannot read the game configuration: " + response.Error(), DebugUtils::LogType::Error);
        ShowConfigError();
        return false;
    }
    const plugin::Expected<GameConfig> parsed = GameConfig::Parse(response.Text());
    if (!parsed) {
        DebugUtils::PrintLog(TAG, "Start", "the game configuration is not readable: " + parsed.Error(), DebugUtils::LogType::Error);
        ShowConfigError();
        return false;
    }
    // The configuration is stored before the scene change is requested, so the Login scene's code
    // can already read it.
    GameConfigStatic::config = parsed.Value();
    const GameConfig& config = GameConfigStatic::config;
    DebugUtils::PrintLog(TAG, "Start",
        "game configuration: preview_in_game=" + std::to_string(config.Config_PreviewInGame)
            + " instruction_in_game=" + std::to_string(config.Config_InstructionInGame));
    SceneRouter::Load(SceneNameEnum::Name(SceneName::Login));
    return true;
}

// The app cannot go past this scene without its configuration, so the only
// way on is to quit; nothing is retried.
void Preload::ShowConfigError()
{
    ModalManager::Show(LoadingScene::PopupName(LoadingScene::PopupType::Default),
        GenericModalContent("Notice", "Cannot read config"),
        { ModalButton::Of("Close", ButtonColor::Close, [] { Application::Quit(); }) });
}

void Preload::SetLanguage(const std::string& languageCode)
{
    SettingsStore::Shared().SetString(languageKey, languageCode);
    LocalizationManager::Instance().SetCurrentLanguage(languageCode);
}

void Preload::ExitApplication()
{
    Application::Quit();
}

void Preload::LoadBundle(const Theme& theme, const std::vector<Dlc>& dlcs)
{
    StartRoutine(C_LoadBundle(theme, dlcs));
}

namespace {

// The first archive of the folder in name order, so the choice does not
// depend on the file system's listing order.
std::optional<std::filesystem::path> FirstArchiveIn(const std::filesystem::path& folder)
{
    // A missing folder gives an empty result instead of an exception, because the iterator is
    // built with an error code. With "b" and "a" both carrying the archive extension, "a" is
    // returned.
    std::vector<std::filesystem::path> archives;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == AssetArchive::Extension)
            archives.push_back(entry.path());
    }
    if (archives.empty())
        return std::nullopt;
    return *std::min_element(archives.begin(), archives.end());
}

// Shared by the opening callback and the waiting routine. The separate flag is needed because a
// null bundle means a failed opening, not one still under way.
struct PendingBundle {
    bool arrived = false;
    std::unique_ptr<AssetBundle> bundle;
};

} // namespace

// Both parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the first wait.
Routine Preload::C_LoadBundle(Theme theme, std::vector<Dlc> dlcs)
{
    // A load already running may be this theme's: let it finish first.
    if (bundleLoading)
        co_await Until([this] { return !bundleLoading; });
    // Tested after the wait, so of two quick requests for one theme the second sees what the first
    // loaded and ends here without opening the archive again.
    if (currentThemeLoaded && currentThemeLoaded->themeId == theme.themeId)
        co_return;
    auto archive = FirstArchiveIn(BundleVersionChecker::ThemeFolder(theme.themeId));
    if (!archive)
        co_return;
    // Raised only once an archive is found: the early exits above leave it untouched and so cannot
    // block later loads.
    bundleLoading = true;
    auto pending = std::make_shared<PendingBundle>();
    // The callback holds its own share of the pending record and not the controller, so it can
    // still write its result if the routine is gone by then.
    AssetBundle::OpenAsync(*archive, Engine::Current().Queue(), [pending](std::unique_ptr<AssetBundle> bundle) {
        pending->bundle = std::move(bundle);
        pending->arrived = true;
    });
    auto arrived = [pending] { return pending->arrived; };
    co_await Until(arrived);
    // Lowered before the result is looked at, so a failed opening also lets the waiting loads go
    // on.
    bundleLoading = false;
    if (!pending->bundle) {
        DebugUtils::PrintLog(TAG, "C_LoadBundle", "cannot open the asset archive " + archive->string(), DebugUtils::LogType::Error);
        co_return;
    }
    BundleManager::FillTables(*pending->bundle, dlcs, unlitMaterial);
    // Released only after the tables are filled, since filling them reads from the bundle.
    pending->bundle->Release();
    // Last step on purpose: after a failure the earlier theme stays recorded and the same request
    // can be made again. The theme is moved from here, so it must not be used afterwards.
    currentThemeLoaded = std::make_shared<Theme>(std::move(theme));
}

} // namespace pagelift
