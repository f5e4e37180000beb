// pagelift: the app's entry point. Reads the command line, points the app at
// its data folder and servers, opens the window (or an offscreen surface when
// there is no display) and runs the frame loop from the first scene.
#include "core/Application.h"
#include "core/Clock.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "gfx/NullRenderer.h"
#include "platform/GlesRenderer.h"
#include "platform/Window.h"
#include "scenes/SceneRegistry.h"
#include "shell/DeploymentSettings.h"
#include "shell/LoadingScene.h"
#include "shell/SceneNameEnum.h"
#include "ui/Display.h"
#include "ui/ModalManager.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* Tag = "pagelift";
// Frames a dialog gets to finish its opening animation before a screenshot.
constexpr int DialogSettleFrames = 15;

struct Options {
    std::optional<std::string> restUrl;
    std::optional<std::string> socketUrl;
    std::optional<std::string> logUrl;
    std::string dataDir;
    std::string screenshotDir;
    long frames = 0;
    bool demo = false;
};

bool NoDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen")
        return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

// The demo runs the flow the app can reach, takes its screenshots and quits:
// the loading panel, the Login scene once the panel has gone, then a sample
// dialog on top of it; or, when the configuration cannot be read, its dialog.
class DemoTour {
public:
    DemoTour(pagelift::Engine& engine, pagelift::Display& display, const Options& options)
        : engine_(engine), display_(display), options_(options)
    {
        engine.AddHook(pagelift::FramePhase::PollInput, [this] { Step(); });
    }

private:
    enum class Stage { WaitingForLogin, LoginShown, DialogShown, Done };

    void Step()
    {
        if (options_.frames > 0 && engine_.FrameCount() >= options_.frames) {
            engine_.Quit();
            return;
        }
        if (!options_.demo)
            return;
        if (quitAt_ > 0 && display_.FramesDrawn() >= quitAt_)
            engine_.Quit();
        switch (stage_) {
        case Stage::WaitingForLogin:
            if (!loadingShot_ && pagelift::LoadingScene::Instance && pagelift::LoadingScene::Instance->PanelShown()) {
                loadingShot_ = true;
                Screenshot("loading.png", 8, false);
            }
            if (LoginReady()) {
                pagelift::Log::Info(Tag, "demo: reached the Login scene");
                Screenshot("login.png", 1, false);
                Advance(Stage::LoginShown);
            } else if (ConfigDialogSettled()) {
                pagelift::Log::Info(Tag, "demo: the configuration could not be read");
                Finish("config-error.png");
            }
            break;
        case Stage::LoginShown:
            if (display_.FramesDrawn() >= mark_ + 2) {
                pagelift::Log::Info(Tag, "demo: opening the disabled-device dialog");
                pagelift::LoadingScene::Instance->DoDisableDevice();
                Advance(Stage::DialogShown);
            }
            break;
        case Stage::DialogShown:
            if (display_.FramesDrawn() >= mark_ + 1)
                Finish("dialog.png");
            break;
        case Stage::Done:
            break;
        }
    }

    bool LoginReady() const
    {
        const auto* loader = pagelift::LoadingScene::Instance;
        return engine_.ActiveSceneName() == pagelift::SceneNameEnum::Name(pagelift::SceneName::Login) && loader
            && !loader->PanelShown();
    }

    bool ConfigDialogSettled()
    {
        const bool inPreload = engine_.ActiveSceneName() == pagelift::SceneNameEnum::Name(pagelift::SceneName::Preload);
        dialogFrames_ = inPreload && pagelift::ModalManager::Count() > 0 ? dialogFrames_ + 1 : 0;
        return dialogFrames_ > DialogSettleFrames;
    }

    void Advance(Stage stage)
    {
        stage_ = stage;
        mark_ = display_.FramesDrawn();
    }

    // Saves the screen once the dialog has settled, then quits.
    void Finish(const char* file)
    {
        if (!Screenshot(file, DialogSettleFrames, true))
            quitAt_ = display_.FramesDrawn() + DialogSettleFrames;
        stage_ = Stage::Done;
    }

    bool Screenshot(const char* file, int frames, bool quitAfter)
    {
        if (options_.screenshotDir.empty())
            return false;
        const std::filesystem::path path = std::filesystem::path(options_.screenshotDir) / file;
        pagelift::Log::Info(Tag, "demo: screenshot " + path.string());
        display_.ScheduleScreenshot(path, frames, quitAfter);
        return true;
    }

    pagelift::Engine& engine_;
    pagelift::Display& display_;
    const Options& options_;
    Stage stage_ = Stage::WaitingForLogin;
    int mark_ = 0;
    int dialogFrames_ = 0;
    int quitAt_ = 0;
    bool loadingShot_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App cli { "pagelift: the AR colouring app" };
    Options options;
    cli.add_option("--rest-url", options.restUrl, "REST server base URL");
    cli.add_option("--socket-url", options.socketUrl, "Socket.IO server URL");
    cli.add_option("--log-url", options.logUrl, "remote log server URL");
    cli.add_option("--data-dir", options.dataDir, "persistent data folder");
    cli.add_option("--screenshot-dir", options.screenshotDir, "folder for screenshots of the demo");
    cli.add_option("--frames", options.frames, "quit after this many frames");
    cli.add_flag("--demo", options.demo, "run the demo flow and quit at its end");
    CLI11_PARSE(cli, argc, argv);

    if (!options.dataDir.empty())
        pagelift::Application::SetPersistentDataPath(options.dataDir);
    if (!options.screenshotDir.empty())
        std::filesystem::create_directories(options.screenshotDir);
    pagelift::DeploymentSettings::Override(options.restUrl, options.socketUrl, options.logUrl);

    std::unique_ptr<pagelift::Window> window = pagelift::Window::Open({ "pagelift", 1280, 720, NoDisplay() });
    std::unique_ptr<pagelift::Renderer> renderer;
    if (window)
        renderer = pagelift::GlesRenderer::Create();
    if (!renderer) {
        pagelift::Log::Warning(Tag, "no GL ES context: running with the null renderer");
        window.reset();
        renderer = std::make_unique<pagelift::NullRenderer>();
    }

    pagelift::RealClock clock;
    auto engine = std::make_unique<pagelift::Engine>(clock);
    pagelift::Display display(*engine, *renderer, window.get(), 1280, 720);
    pagelift::SceneRegistry::RegisterAll(*engine);
    DemoTour tour(*engine, display, options);
    engine->LoadScene(pagelift::SceneNameEnum::Name(pagelift::SceneName::Preload));
    engine->Run();
    return 0;
}
