// menushots: walks the menu and the theme screens of the real app against a
// running devserver, headless, in English and in Vietnamese, and saves a
// picture of each screen: the instruction pages, the theme selection, a
// theme change (question and success), the menu with its information,
// volume and theme panels, and the model scene. A look at the screens without a phone.
//
//   menushots --rest-url URL --code LOGIN_CODE --out DIR [--data-dir DIR]
//
// The server should serve themes with real archives (themegen's), so that
// the menu wears a theme's pictures.
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/SettingsStore.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "src/content/ThemeItem.h"
#include "src/content/ThemeScrollview.h"
#include "src/scan/ScrollSampleTexture.h"
#include "src/scenes/PersistentLayout.h"
#include "src/scenes/SceneRegistry.h"
#include "src/server/ServerRecords.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GameConfig.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "src/ui/GenericModal.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include <unistd.h>

namespace {

using namespace pagelift;

constexpr int Width = 1920, Height = 1080;

struct Options {
    std::string restUrl;
    std::string code;
    std::string out = "demo-out";
    // When empty, main makes up a folder name from the process id. Whichever folder is used, main
    // deletes it before the login and again after the walk, so it must not hold anything worth
    // keeping.
    std::string dataDir;
};

// Drives the engine frame by frame like a user with a script. Language is the whole route for one
// language and ends in Models; the other methods are its steps: wait, click, answer a dialog, save
// a picture. The engine, clock and display are held by reference and must outlive the walk.
class Walk {
public:
    Walk(Engine& engine, ManualClock& clock, Display& display, std::filesystem::path out)
        : engine_(engine), clock_(clock), display_(display), driver_(engine, &clock, 1.0 / 30.0), out_(std::move(out))
    {
    }

    // Frames of a thirtieth of a second while the network works, until
    // `done` holds (false after a minute).
    bool RunUntil(const std::function<bool()>& done)
    {
        // The limit is real time, while the engine only sees the manual clock. With at least 2 ms
        // of sleep per turn, a minute allows at most 30,000 frames, or 1,000 seconds of engine
        // time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the frame runs, so each frame sees a step of exactly one
            // thirtieth, however long it really takes.
            clock_.Advance(1.0 / 30.0);
            engine_.RunFrame();
        }
    }

    // Lets animations settle, then saves the screen.
    void Shot(const std::string& name)
    {
        // 20 frames are two thirds of a second of engine time.
        Frames(20);
        const std::filesystem::path file = out_ / (name + ".png");
        if (display_.SaveScreenshot(file))
            std::cout << "menushots: " << file.string() << "\n";
        else
            std::cerr << "menushots: cannot save " << file.string() << "\n";
    }

    bool Click(const char* name)
    {
        const bool clicked = driver_.Click(name);
        // Two frames let the screen react before the next step looks at it.
        Frames(2);
        return clicked;
    }

    // The text of the last dialog in the open list. It is empty when no modal is open, when the
    // last one is not a GenericModal or when it has no body, so callers can compare it without
    // checking for a dialog first.
    static std::string NewestBody()
    {
        const auto& open = ModalManager::OpenModals();
        auto* dialog = open.empty() ? nullptr : dynamic_cast<GenericModal*>(open.back());
        return dialog && dialog->m_Body ? dialog->m_Body->GetText() : std::string();
    }

    // Presses a button of the last open dialog by its index, counted from zero. With no such
    // dialog or too high a slot nothing is pressed, but the two frames still run, which lets a
    // caller repeat it in a loop.
    void PressDialog(std::size_t slot)
    {
        const auto& open = ModalManager::OpenModals();
        if (auto* dialog = open.empty() ? nullptr : dynamic_cast<GenericModal*>(open.back()); dialog && slot < dialog->m_Buttons.size())
            dialog->m_Buttons[slot]->Press();
        Frames(2);
    }

    void CloseDialogs()
    {
        ModalManager::RemoveAll<Modal>(true);
        Frames(15);
    }

    // The scene's name alone is not enough: the loading panel must be gone as well, or a picture
    // would show the panel. Without a loader the answer is false, so a wait goes on until its time
    // limit.
    bool Settled(const std::string& scene) const
    {
        return engine_.ActiveSceneName() == scene && LoadingScene::Instance && !LoadingScene::Instance->PanelShown();
    }

    // Agrees to every download asked for until `done`.
    bool AcceptUntil(const std::function<bool()>& done)
    {
        // The question is answered before `done` is asked, so `done` already sees the state after
        // the press and its two frames. Since this runs on every turn, several downloads in a row
        // are all accepted.
        return RunUntil([&] {
            if (NewestBody().starts_with("The app requires updates"))
                PressDialog(1);
            return done();
        });
    }

    // The first live tile whose theme is not the current one, or simply the first live tile when
    // there is no current theme. Gives nullptr when no tile qualifies. The theme list must already
    // be on screen, which Language ensures by waiting for SelectTheme.
    static ThemeItem* OtherTile()
    {
        GameObject* list = UiDriver::Find("ThemeList");
        const auto& current = GlobalData::Instance().CurrentTheme();
        for (const auto& tile : list->GetComponent<ThemeScrollview>()->themeItems) {
            if (tile && (!current || tile->ThemeId != current->themeId))
                return tile.Get();
        }
        return nullptr;
    }

    // Walks one language from the instructions to the model scene, with `suffix` keeping its
    // pictures apart from the other language's. The steps depend on each other: each one starts
    // from the screen the last one left. Returns false as soon as a checked wait runs out or no
    // other theme is offered.
    bool Language(const std::string& language, const std::string& suffix)
    {
        LocalizationManager::Instance().SetCurrentLanguage(language);
        SettingsStore::Shared().SetInt("SelectThemeInstruction", -1);
        LoadingScene::Instance->LoadScene("Menu");
        // The scene asked for is Menu, but the walk expects to end up in SelectTheme, accepting
        // downloads on the way.
        if (!AcceptUntil([&] { return Settled("SelectTheme"); }))
            return false;
        for (int page = 1; page <= 3; ++page) {
            Shot("instructions-" + std::to_string(page) + "-" + suffix);
            // Pages 1 and 2 lead on with ButtonNext; page 3 is closed with ButtonDone. The picture
            // comes first because the click leaves the page.
            Click(page < 3 ? "ButtonNext" : "ButtonDone");
        }
        Shot("select-theme-" + suffix);
        ThemeItem* other = OtherTile();
        if (!other)
            return false;
        other->btnSelect->Press();
        Shot("change-confirm-" + suffix);
        PressDialog(1);
        // Waits for a message with a full stop that is not a question starting with "The app". An
        // empty body has no full stop, so the moments without a dialog do not end the wait.
        if (!AcceptUntil([&] { return NewestBody().find('.') != std::string::npos && !NewestBody().starts_with("The app"); }))
            return false;
        Shot("change-success-" + suffix);
        CloseDialogs();
        Click("ButtonBack");
        if (!RunUntil([&] { return Settled("Menu"); }))
            return false;
        Shot("menu-" + suffix);
        Click("ButtonInfo");
        Shot("menu-info-" + suffix);
        CloseDialogs();
        Click("ButtonSound");
        Shot("menu-volume-" + suffix);
        Click("ButtonCloseVolume");
        Click("ButtonChangeTheme");
        auto thumbnailsIn = [] {
            GameObject* list = UiDriver::Find("ThemeList");
            // The panel may not have built its list yet, so a missing list only means another
            // frame of waiting.
            auto* view = list ? list->GetComponent<ThemeScrollview>() : nullptr;
            return view && !view->themeItems.empty() && ModalManager::Count() == 0;
        };
        // The result is not used: if the tiles do not arrive within a minute, the picture is taken
        // as the panel then stands.
        RunUntil(thumbnailsIn);
        Shot("menu-themes-" + suffix);
        return Models(suffix);
    }

    // The model scene of the current theme: its first model, then the next
    // one wearing its second sample.
    bool Models(const std::string& suffix)
    {
        CloseDialogs();
        LoadingScene::Instance->LoadScene("Model");
        if (!RunUntil([&] { return Settled("Model"); }))
            return false;
        Shot("model-" + suffix);
        Click("ButtonNext");
        Click(ScrollSampleTexture::ItemName(1).c_str());
        Shot("model-next-" + suffix);
        return true;
    }

private:
    Engine& engine_;
    ManualClock& clock_;
    Display& display_;
    UiDriver driver_;
    std::filesystem::path out_;
};

// Exchanges the login code for a device record and stores it in GlobalData for the app to find. It
// polls the request itself because no engine is running yet at this point. Any status other than
// 200, an answer that is not JSON or one without "data" fails the login, and main then ends before
// opening a window.
bool LogIn(const Options& options)
{
    WebRequest request(options.restUrl + "/api/auth/logindevice", "POST");
    request.AddField("code", options.code);
    request.AddField("deviceType", "1");
    request.Send();
    while (!request.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (request.ResponseCode() != 200) {
        std::cerr << "menushots: the login code was refused (" << request.ResponseCode() << ")\n";
        return false;
    }
    // The last argument turns off exceptions: bad JSON gives a discarded value, tested next.
    const auto answer = nlohmann::json::parse(request.Text(), nullptr, false);
    if (answer.is_discarded() || !answer.contains("data"))
        return false;
    const auto& device = answer["data"]["device"];
    GlobalData::Instance().StoreLogin({ device.value("deviceId", ""), device.value("devicePackId", ""),
        device.value("name", ""), device.value("token", ""), {}, {} });
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App cli { "menushots: pictures of the menu and the theme screens" };
    Options options;
    cli.add_option("--rest-url", options.restUrl, "the devserver's base URL")->required();
    cli.add_option("--code", options.code, "the demo device's login code")->required();
    cli.add_option("--out", options.out, "folder for the pictures");
    cli.add_option("--data-dir", options.dataDir, "the app's data folder (default: a fresh one)");
    CLI11_PARSE(cli, argc, argv);

    const std::filesystem::path data = options.dataDir.empty()
        ? std::filesystem::temp_directory_path() / ("menushots-" + std::to_string(::getpid()))
        : std::filesystem::path(options.dataDir);
    std::filesystem::remove_all(data);
    Application::SetPersistentDataPath(data);
    std::filesystem::create_directories(options.out);
    DeploymentSettings::Override(options.restUrl, options.restUrl + "/socket.io/", std::nullopt);
    if (!LogIn(options))
        return 1;

    auto window = Window::Open({ "menushots", Width, Height, true });
    // A failed window also leaves the renderer null, so the one check below covers both.
    auto renderer = window ? GlesRenderer::Create() : nullptr;
    if (!renderer) {
        std::cerr << "menushots: no GL ES context\n";
        return 1;
    }
    ManualClock clock;
    Engine engine { clock };
    Display display { engine, *renderer, window.get(), Width, Height };
    // Set by hand because the Start scene below does not read the configuration.
    GameConfigStatic::config.Config_InstructionInGame = 1;
    GameConfigStatic::config.Config_PreviewInGame = 1;
    SceneRegistry::RegisterAll(engine);
    // The persistent objects of the first scene, without its configuration read.
    engine.RegisterScene("Start", [] {
        auto* preload = GameObject::Create("Preload")->AddComponent<Preload>();
        preload->SetEnabled(false);
        PersistentLayout::BuildBackgroundMusic(*preload);
        PersistentLayout::BuildLoader();
    });
    engine.LoadScene("Start");
    // The loader has to exist before the walk begins, since Language calls LoadingScene::Instance
    // straight away.
    engine.RunFrame();

    Walk walk(engine, clock, display, options.out);
    // Vietnamese is only tried when the English walk went through; pictures already saved stay in
    // the output folder either way.
    const bool done = walk.Language("English", "en") && walk.Language("Vietnamese", "vi");
    std::filesystem::remove_all(data);
    if (!done)
        std::cerr << "menushots: the walk stopped early\n";
    return done ? 0 : 1;
}
