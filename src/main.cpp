// pagelift: the app's entry point. Reads the command line, points the app at
// its data folder and servers, and runs the frame loop from the first scene.
#include "core/Application.h"
#include "core/Clock.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "scenes/SceneRegistry.h"
#include "shell/DeploymentSettings.h"
#include "shell/SceneNameEnum.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace {

struct Options {
    std::optional<std::string> restUrl;
    std::optional<std::string> socketUrl;
    std::optional<std::string> logUrl;
    std::string dataDir;
    std::string screenshotDir;
    long frames = 0;
    bool demo = false;
};

// In demo mode the app runs the visitor flow it can reach and then quits by
// itself, so a script can show it from start to end.
void QuitWhenDemoIsOver(pagelift::Engine& engine, const Options& options)
{
    engine.AddHook(pagelift::FramePhase::Render, [&engine, &options] {
        const bool frameLimit = options.frames > 0 && engine.FrameCount() >= options.frames;
        const bool reachedLogin = options.demo && engine.ActiveSceneName() == pagelift::SceneNameEnum::Name(pagelift::SceneName::Login);
        if (frameLimit || reachedLogin) {
            if (reachedLogin)
                pagelift::Log::Info("pagelift", "demo: reached the Login scene");
            engine.Quit();
        }
    });
}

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
    pagelift::DeploymentSettings::Override(options.restUrl, options.socketUrl, options.logUrl);

    pagelift::RealClock clock;
    pagelift::Engine engine(clock);
    pagelift::SceneRegistry::RegisterAll(engine);
    QuitWhenDemoIsOver(engine, options);
    engine.LoadScene(pagelift::SceneNameEnum::Name(pagelift::SceneName::Preload));
    engine.Run();
    return 0;
}
