#include "tools/visitorflow/AppWorld.h"

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Application.h"
#include "src/scenes/SceneRegistry.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/ProcessState.h"
#include "src/shell/SceneNameEnum.h"

#include <thread>

namespace pagelift {

// What lives for the length of a process, outside every scene, is forgotten
// before a world starts, so that it opens its own data folder's settings, and
// after it ends.
AppWorld::AppWorld(const std::filesystem::path& dataDir, Renderer& renderer, Window* window)
{
    ProcessState::Forget();
    Application::SetPersistentDataPath(dataDir);
    // The devserver is on loopback, which a venue's network always reaches,
    // whatever routes this machine has beyond it.
    Application::SetReachabilityOverride(NetworkReachability::ViaLocalAreaNetwork);
    AudioDevice::Install(std::make_unique<NullAudioDevice>(clock_));
    engine_ = std::make_unique<Engine>(clock_);
    display_ = std::make_unique<Display>(*engine_, renderer, window, Width, Height);
    driver_ = std::make_unique<UiDriver>(*engine_, &clock_, FrameSeconds);
    engine_->AddHook(FramePhase::Render, [this] { NoteRevealed(); });
    SceneRegistry::RegisterAll(*engine_);
    engine_->LoadScene(SceneNameEnum::Name(SceneName::Preload));
}

AppWorld::~AppWorld()
{
    // The scenes and the persistent objects go first, as at the end of the
    // process; then what outlives scenes within a process.
    driver_.reset();
    display_.reset();
    engine_.reset();
    ProcessState::Forget();
    Application::SetReachabilityOverride(std::nullopt);
}

void AppWorld::Frames(int count)
{
    driver_->Frames(count);
}

bool AppWorld::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start > limit)
            return false;
        if (now < next)
            std::this_thread::sleep_until(next);
        next = std::max(now, next) + std::chrono::microseconds(static_cast<long>(FrameSeconds * 1e6));
        Frames(1);
    }
    return true;
}

bool AppWorld::Revealed(const std::string& scene) const
{
    return engine_->ActiveSceneName() == scene && LoadingScene::Instance && !LoadingScene::Instance->PanelShown();
}

std::vector<std::string> AppWorld::TakeRevealed()
{
    return std::exchange(revealed_, {});
}

void AppWorld::NoteRevealed()
{
    const bool covered = !LoadingScene::Instance || LoadingScene::Instance->PanelShown();
    const std::string scene = covered ? std::string() : engine_->ActiveSceneName();
    if (!scene.empty() && scene != lastRevealed_)
        revealed_.push_back(scene);
    lastRevealed_ = scene;
}

} // namespace pagelift
