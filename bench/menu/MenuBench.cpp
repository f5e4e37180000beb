// How long the menu takes to reveal itself and the theme list to build,
// against the devserver on loopback, and prints the figures.
//
//   menu_bench [--runs N]
//
// 1. Menu start on the sample "animals" theme with its content complete:
//    from the scene's start to the menu revealed, with the theme's archive not
//    yet loaded, then with it already loaded.
// 2. The theme list of 50 themes with their thumbnails from the devserver:
//    from the start of the generation until every tile has its picture.
// Frames run back to back (the clock steps a thirtieth of a second each), so
// the figures are the work, the network and the workers, not the frame pacing.
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/io/SettingsStore.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/content/BundleManager.h"
#include "src/content/ThemeScrollview.h"
#include "src/scenes/PersistentLayout.h"
#include "src/scenes/SceneRegistry.h"
#include "src/scenes/ThemeListLayout.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "src/ui/GenericModal.h"
#include "src/ui/ModalManager.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace pagelift;
using Clock = std::chrono::steady_clock;

struct Figure {
    double ms;
};

// Members are built in the order written and destroyed in reverse: the engine takes the clock, and
// the display takes the engine and the renderer, so each must come after what it is given.
// MenuStart and TileList each build their own World, one after the other.
struct World {
    ManualClock clock;
    Engine engine { clock };
    NullRenderer renderer;
    Display display { engine, renderer, nullptr, 1920, 1080 };

    // Runs frames until `done`, and says how long that took.
    Figure Until(const std::function<bool()>& done)
    {
        const auto start = Clock::now();
        // The condition is checked before the first frame, so one that already holds runs no frame
        // and gives a figure close to zero.
        while (!done()) {
            clock.Advance(1.0 / 30.0);
            engine.RunFrame();
            // The limit is in wall time, not in the stepped clock, and ends the whole process, so
            // a caller that gets a figure back knows that its condition came true.
            if (Clock::now() - start > std::chrono::seconds(60)) {
                std::fprintf(stderr, "menu_bench: gave up after a minute\n");
                std::exit(1);
            }
        }
        return { std::chrono::duration<double, std::milli>(Clock::now() - start).count() };
    }
};

// Polls the request without an engine, as no World exists yet at this point, then stores the
// device's details in GlobalData before any scene is loaded.
bool LogIn(const test::DevServer& server)
{
    WebRequest request(server.BaseUrl() + "/api/auth/logindevice", "POST");
    request.AddField("code", server.DemoCode());
    request.Send();
    while (!request.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // With exceptions switched off, text that is not JSON gives a discarded value, which the next
    // check turns into a refused login.
    const auto answer = nlohmann::json::parse(request.Text(), nullptr, false);
    if (request.ResponseCode() != 200 || answer.is_discarded())
        return false;
    const auto& device = answer["data"]["device"];
    GlobalData::Instance().StoreLogin({ device["deviceId"], device["devicePackId"], device["name"], device["token"], {}, {} });
    return true;
}

// Gives an empty string when no modal is open, when the newest one is not a GenericModal, or when
// it has no body, so a caller can test the text without checking for these cases first.
std::string NewestBody()
{
    const auto& open = ModalManager::OpenModals();
    auto* dialog = open.empty() ? nullptr : dynamic_cast<GenericModal*>(open.back());
    return dialog && dialog->m_Body ? dialog->m_Body->GetText() : std::string();
}

// Takes its own copy because it sorts. The list must not be empty. With an even count the median
// is the upper of the two middle values: 10 runs give index 5, the sixth smallest.
void PrintRuns(const char* label, std::vector<Figure> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) { return a.ms < b.ms; });
    std::printf("%-58s median %7.1f ms  min %7.1f ms  max %7.1f ms\n", label, runs[runs.size() / 2].ms, runs.front().ms,
        runs.back().ms);
}

void MenuStart(const std::filesystem::path& themes, int runs)
{
    test::DevServer server({ themes });
    DeploymentSettings::Override(server.BaseUrl(), server.BaseUrl() + "/socket.io/", std::nullopt);
    if (!LogIn(server)) {
        std::fprintf(stderr, "menu_bench: login refused\n");
        std::exit(1);
    }
    World world;
    SceneRegistry::RegisterAll(world.engine);
    world.engine.RegisterScene("Start", [] {
        auto* preload = GameObject::Create("Preload")->AddComponent<Preload>();
        // The component is switched off but still needed: the background music is built on it, and
        // the runs below reach it through Preload::Instance.
        preload->SetEnabled(false);
        PersistentLayout::BuildBackgroundMusic(*preload);
        PersistentLayout::BuildLoader();
    });
    world.engine.LoadScene("Start");
    world.engine.RunFrame();
    // Taken once, after the frame that follows the start scene's loading, and used for every menu
    // opening below, so the loader has to survive the change of scene.
    LoadingScene* loader = LoadingScene::Instance;
    // The flag keeps its value from one opening to the next. It must be cleared before each load,
    // or Until would see the previous menu's true and return at once.
    auto revealed = [loader] { return loader->isReadyToCloseLoadingScene; };

    // A first opening fetches the theme's content, so that it is complete.
    loader->isReadyToCloseLoadingScene = false;
    world.engine.LoadScene("Menu");
    // The condition also plays the user: checked before each frame, it presses the second button
    // when the newest dialog asks for updates. The cast needs no null check, as a non-empty body
    // can only come from a GenericModal at the back of the list. The time is dropped.
    world.Until([&] {
        if (NewestBody().starts_with("The app requires updates"))
            dynamic_cast<GenericModal*>(ModalManager::OpenModals().back())->m_Buttons[1]->Press();
        return revealed();
    });

    // The unloaded case goes first. The second pass clears nothing, so it finds the content that
    // the last run of the first pass loaded.
    for (bool loaded : { false, true }) {
        std::vector<Figure> figures;
        for (int i = 0; i < runs; ++i) {
            if (!loaded) {
                // Both the loaded theme and the tables filled from it are dropped before every
                // run, not just the first, since each run loads them again.
                Preload::Instance->currentThemeLoaded.reset();
                BundleManager::ClearTables();
            }
            loader->isReadyToCloseLoadingScene = false;
            world.engine.LoadScene("Menu");
            // The timer starts inside Until, after LoadScene has returned, so the figure covers
            // the frames up to the reveal.
            figures.push_back(world.Until(revealed));
        }
        PrintRuns(loaded ? "menu start, archive already loaded (goal 30 ms)" : "menu start, archive not yet loaded (goal 150 ms)",
            figures);
    }
}

// 50 themes that share the sample theme's thumbnail and the devserver
// fixture's small packages.
std::filesystem::path FiftyThemes(const std::filesystem::path& samples, const std::filesystem::path& out)
{
    const std::filesystem::path fixture = test::DevServer::SourceDir() / "fixtures" / "themes" / "ocean";
    for (int id = 1; id <= 50; ++id) {
        const std::filesystem::path folder = out / ("theme" + std::to_string(id));
        // Creates the theme's folder and its subfolder "1" in one call. The copies that follow
        // throw if a target already exists, so the output directory must be fresh.
        std::filesystem::create_directories(folder / "1");
        std::filesystem::copy_file(samples / "animals" / "thumbnail.png", folder / "thumbnail.png");
        for (const char* file : { "android_bundle.thmarc", "database.xml", "database.dat" })
            std::filesystem::copy_file(fixture / "1" / file, folder / "1" / file);
        nlohmann::json theme = nlohmann::json::parse(std::ifstream(fixture / "theme.json"));
        // The copied description would otherwise give all 50 themes the same id and name. Ids run
        // from 1 to 50, matching the entries and thumbnail addresses that TileList makes.
        theme["themeId"] = id;
        theme["name"] = "theme" + std::to_string(id);
        std::ofstream(folder / "theme.json") << theme.dump(2);
    }
    return out;
}

void TileList(const std::filesystem::path& themes, int runs)
{
    test::DevServer server({ themes });
    World world;
    GameObject* canvas = &UiFactory::CreateCanvas("Themes")->GetGameObject();
    const ThemeListLayout::Parts list = ThemeListLayout::Build(canvas, { 0.0f, 0.0f }, 1760.0f);
    std::vector<Theme> entries(50);
    for (int i = 0; i < 50; ++i) {
        entries[i].themeId = i + 1;
        entries[i].name = "theme" + std::to_string(i + 1);
        entries[i].thumbnailFileUrl = server.BaseUrl() + "/files/themes/" + std::to_string(i + 1) + "/thumbnail";
    }
    std::vector<Figure> figures;
    for (int i = 0; i < runs; ++i) {
        list.scrollview->RemoveThemeItems();
        // This frame runs before the timing starts, so clearing away the previous run's tiles is
        // not counted with building the new ones.
        world.engine.RunFrame();
        bool done = false;
        // The coroutine reaches its captures through this closure, so the closure needs a name and
        // must outlive the routine. It does, as Until returns only once done is set, and both live
        // to the end of the loop body.
        auto generate = [&]() -> Routine {
            co_await list.scrollview->C_GenerateThemes(entries);
            done = true;
        };
        list.scrollview->StartRoutine(generate());
        figures.push_back(world.Until([&] { return done; }));
    }
    PrintRuns("tile list of 50 themes with thumbnails (goal 500 ms)", figures);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 10;
    // Stopping one short of the end means a last "--runs" without a value is ignored. A value that
    // is not a number reads as 0 and is raised to 1, which keeps the lists for PrintRuns from
    // being empty.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    // Declared before everything that uses them, so the directories outlast both servers and both
    // worlds.
    test::TempDir data;
    test::TempDir samples;
    test::TempDir fifty;
    Application::SetPersistentDataPath(data.Path());
    // Static, so that the clock is still there after main returns, for the device installed for
    // the whole process. Nothing here advances it; the worlds step clocks of their own.
    static ManualClock audioClock;
    AudioDevice::Install(std::make_unique<NullAudioDevice>(audioClock));
    // The single quotes keep a path with spaces in one piece. Only standard output is discarded,
    // so the generator's error messages still show.
    const std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + samples.Path().string() + "' --no-speech > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "menu_bench: the theme generator failed\n");
        return 1;
    }
    MenuStart(samples.Path(), runs);
    TileList(FiftyThemes(samples.Path(), fifty.Path()), runs);
    SettingsStore::ResetShared();
    return 0;
}
