// pagelift: the app's entry point. Reads the command line, points the app at
// its data folder and servers, opens the window (or an offscreen surface when
// there is no display) and runs the frame loop from the first scene.
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/net/TlsTrust.h"
#include "engine/platform/EntryPoint.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "src/scan/CameraChoice.h"
#include "src/scenes/SceneRegistry.h"
#include "src/shell/AppLifecycleHandler.h"
#include "src/shell/AppResources.h"
#include "src/shell/DemoTour.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/SceneNameEnum.h"
#include "engine/ui/Display.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* Tag = "pagelift";

struct Options {
    // Left empty when the option is absent, so the overrides can tell "not given" from a given
    // value.
    std::optional<std::string> restUrl;
    std::optional<std::string> socketUrl;
    std::optional<std::string> logUrl;
    std::optional<std::string> camera;
    std::string dataDir;
    std::string screenshotDir;
    long frames = 0;
    bool demo = false;
};

// Fonts, tables and certificates are read by path from the resources folder
// that the platform gives, else the one found beside the program.
void UseResources()
{
    // Looks under the persistent data path, so main must settle that path before calling this.
    if (auto folder = pagelift::Platform::ResourceFolder(pagelift::Application::PersistentDataPath()))
        pagelift::AppResources::SetFolder(*folder);
    pagelift::Font::SetFontFolder(pagelift::AppResources::Folder() / "fonts");
    // TLS gets the bundled certificates only where the platform has no certificate store of its
    // own.
    if (!pagelift::Platform::HasSystemCertificateStore())
        pagelift::TlsTrust::SetBundle(pagelift::AppResources::Folder() / "certs" / "ca-certificates.crt");
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App cli { "pagelift: the AR colouring app" };
    Options options;
    cli.add_option("--rest-url", options.restUrl, "REST server base URL");
    cli.add_option("--socket-url", options.socketUrl, "Socket.IO server URL");
    cli.add_option("--log-url", options.logUrl, "remote log server URL");
    cli.add_option("--camera", options.camera, "scan camera: device:N, file:PATH or synthetic:PAGE_IMAGE");
    cli.add_option("--data-dir", options.dataDir, "persistent data folder");
    cli.add_option("--screenshot-dir", options.screenshotDir, "folder for screenshots of the demo");
    cli.add_option("--frames", options.frames, "quit after this many frames");
    cli.add_flag("--demo", options.demo, "run the demo flow and quit at its end");
    // This macro returns from main on a parse error or on --help, so nothing below runs and no
    // window opens.
    CLI11_PARSE(cli, argc, argv);

    // Comes first so that log lines from the steps below already reach the platform's sink.
    pagelift::Platform::InstallLogSink();
    // The platform's default goes in first; --data-dir then sets its own path on top.
    pagelift::Application::SetPlatformDataPath(pagelift::Platform::DefaultDataFolder());
    if (!options.dataDir.empty())
        pagelift::Application::SetPersistentDataPath(options.dataDir);
    UseResources();
    // Creates missing parent folders too and accepts a folder that already exists.
    if (!options.screenshotDir.empty())
        std::filesystem::create_directories(options.screenshotDir);
    // Both overrides are in place before the first scene loads.
    pagelift::DeploymentSettings::Override(options.restUrl, options.socketUrl, options.logUrl);
    pagelift::CameraChoice::Override(options.camera);

    // The window is declared before the renderer, so the renderer is destroyed first, while its
    // window still exists.
    std::unique_ptr<pagelift::Window> window = pagelift::Window::Open({ "pagelift", 1280, 720, pagelift::Platform::NeedsOffscreenSurface() });
    std::unique_ptr<pagelift::Renderer> renderer;
    if (window)
        renderer = pagelift::GlesRenderer::Create();
    // Covers two cases: no window could be opened, or the window has no usable GL ES context. The
    // second drops the window, so Display gets a null window pointer in both.
    if (!renderer) {
        pagelift::Log::Warning(Tag, "no GL ES context: running with the null renderer");
        window.reset();
        renderer = std::make_unique<pagelift::NullRenderer>();
    }

    pagelift::AppLifecycleHandler lifecycle(*renderer);
    // Locals are destroyed in reverse order, so the clock and renderer outlive the engine, display
    // and tour that were given references to them.
    pagelift::RealClock clock;
    auto engine = std::make_unique<pagelift::Engine>(clock);
    pagelift::Display display(*engine, *renderer, window.get(), 1280, 720);
    // Scenes must be registered before LoadScene asks for one by name.
    pagelift::SceneRegistry::RegisterAll(*engine);
    pagelift::DemoTour tour(*engine, display, { options.screenshotDir, options.frames, options.demo });
    engine->LoadScene(pagelift::SceneNameEnum::Name(pagelift::SceneName::Preload));
    // Runs the frame loop and returns once the app quits.
    engine->Run();
    return 0;
}
