#include "src/shell/Preload.h"

#include "src/shell/ConfigScript.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GameConfig.h"
#include "src/shell/SceneNameEnum.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/SceneRouter.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/io/SettingsStore.h"
#include "src/server/HttpRequest.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <nlohmann/json.hpp>

namespace pagelift {

Preload* Preload::Instance = nullptr;

namespace {

constexpr const char* languageKey = "languageCode";

} // namespace

void Preload::Awake()
{
    Application::SetTargetFrameRate(30);
    Application::SetRunInBackground(true);
    if (Instance && Instance != this) {
        GameObject::Destroy(&GetGameObject());
        return;
    }
    Instance = this;
    GameObject::DontDestroyOnLoad(&GetGameObject());
    SettingsStore& store = SettingsStore::Shared();
    if (!store.HasKey(languageKey))
        store.SetString(languageKey, "VN");
}

void Preload::OnDestroy()
{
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
    if (response.IsNetworkError() || response.IsHttpError()) {
        DebugUtils::PrintLog(TAG, "Start", "cannot read the game configuration: " + response.Error(), DebugUtils::LogType::Error);
        ShowConfigError();
        return false;
    }
    try {
        GameConfigStatic::config = GameConfig::Parse(response.Text());
    } catch (const nlohmann::json::exception& error) {
        DebugUtils::PrintLog(TAG, "Start", std::string("the game configuration is not readable: ") + error.what(),
            DebugUtils::LogType::Error);
        ShowConfigError();
        return false;
    }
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

} // namespace pagelift
