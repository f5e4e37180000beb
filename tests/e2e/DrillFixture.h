#pragma once

#include "engine/ar/ObjectTracker.h"
#include "engine/ar/ArCameraBehaviour.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/gfx/ImageCodec.h"
#include "src/content/BundleManager.h"
#include "src/content/BundleVersionChecker.h"
#include "src/scan/AppController.h"
#include "src/scan/CameraChoice.h"
#include "src/scan/HandOverWait.h"
#include "src/scan/PanelScan.h"
#include "src/server/LoginController.h"
#include "src/shell/GameConfig.h"
#include "src/ui/LoadingModal.h"
#include "src/ui/Subject.h"
#include "tests/app/scan/ScanServer.h"
#include "tests/app/server/ServerFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pagelift::test {

// The whole app in this process, from its first scene, as a venue runs it:
// the devserver serves the sample themes ("animals" current), the real
// start-up reads the configuration, the Login scene checks the device, the
// Menu fetches and loads the theme, and the scan scene films the dog's
// coloured page with the synthetic camera. Time is the manual clock; the
// servers and the big screen (bin/big-screen.js) are real processes.
class DrillTest : public ServerTest {
protected:
    DrillTest()
        : ServerTest(DevServer::Options { ThemesDir() })
    {
        DeploymentSettings::Override(server.BaseUrl(), server.BaseUrl() + "/socket.io/", std::nullopt);
        ConfigScript::Reset();
        AudioDevice::Install(std::make_unique<NullAudioDevice>(clock));
        Subject::Reset();
        BundleManager::ClearTables();
        BundleVersionChecker::versionBundle.clear();
        GameConfigStatic::config = {};
        CameraChoice::Override("synthetic:" + (ThemesDir() / "animals" / "pages" / "dog_page_coloured.jpg").string());
        LocalizationManager::Instance().SetCurrentLanguage("English");
    }

    // A failed drill shows what the app logged on its way.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        for (const LogCapture::Line& line : log.Lines())
            std::fprintf(stderr, "app log: %s\n", line.text.c_str());
    }

    ~DrillTest() override
    {
        CameraChoice::Override(std::nullopt);
        BundleManager::ClearTables();
        GameConfigStatic::config = {};
        Subject::Reset();
        AudioDevice::Install(nullptr);
    }

    static std::filesystem::path ThemesDir() { return PAGELIFT_SAMPLE_THEMES; }

    // The device as the venue left it: logged in once, the instructions seen.
    void StoreDemoLogin()
    {
        login = ScanServer::LoginDemoDeviceRecord(server);
        ScanServer::StoreLogin(login);
        SettingsStore::Shared().SetInt(LoginController::Pref_SelectThemeInstruction, 1);
    }

    // The big screen in the demo room; it saves what it receives.
    void StartBigScreen()
    {
        bigScreen = server.StartBigScreen({ "--delay", "50", "--time", "0", "--save", received.Path().string() });
    }

    // Starts the app and runs it to the menu, agreeing to the download.
    void StartToMenu()
    {
        BootApp();
        ASSERT_TRUE(Settled("Menu")) << Scene();
        AcceptDownload();
        ASSERT_TRUE(MenuShown()) << Scene();
    }

    // Presses "Download" when the menu asks, then runs until the menu is shown.
    void AcceptDownload()
    {
        if (NewestBody().starts_with("The app requires updates")) {
            ASSERT_TRUE(driver.Click("Button1"));
        }
        ASSERT_TRUE(Settled("Menu", false)) << Scene();
    }

    // The menu's start button, then until the dog's page is tracked.
    void StartScanning()
    {
        ASSERT_TRUE(driver.Click("PlayButton"));
        ASSERT_TRUE(Settled("Main", false)) << Scene();
        ASSERT_TRUE(RunUntil([] { return AppController::Instance() && !AppController::Instance()->CurrentModel.empty(); },
            Patience))
            << Scene();
    }

    // Presses scan and runs until the scene is ready again; true when the
    // success dialog is what the visitor then sees.
    bool ScanAndSend()
    {
        // The visitor holds the page up until its model shows.
        auto aimed = [] { return UiDriver::Find("ButtonScan") && !AppController::Instance()->CurrentModel.empty(); };
        if (!RunUntil(aimed, Patience) || !driver.Click("ButtonScan"))
            return false;
        if (!RunUntil([] { return !AppController::Instance()->IsScanable(); }))
            return false;
        if (!RunUntil([] { return AppController::Instance()->IsScanable(); }, Patience))
            return false;
        return NewestTitle() == "Notice" && NewestBody() == LocalizationManager::Localize("Successfully sent model.");
    }

    // The next drawing the big screen received: its model, from whom, and
    // the picture as the big screen got it.
    struct Received {
        std::string model;
        std::string device;
        std::optional<Bitmap> picture;
    };
    Received NextReceived()
    {
        const std::string line = bigScreen->WaitForLine("big screen received");
        // "big screen received <model> from <device name> <url>"
        const std::size_t from = line.find(" from ");
        Received got;
        got.model = line.substr(line.find("received ") + 9, from - line.find("received ") - 9);
        got.device = line.substr(from + 6, line.rfind(' ') - from - 6);
        ++receivedCount;
        const auto file = received.Path() / (std::to_string(receivedCount) + "-" + got.model + ".jpg");
        RunUntil([&] { return std::filesystem::exists(file); });
        got.picture = ImageCodec::LoadFile(file);
        return got;
    }

    // A drawing that is the captured page: the capture's size, not one colour.
    static void ExpectCapturedPage(const Received& got, const std::string& model)
    {
        EXPECT_EQ(got.model, model);
        EXPECT_EQ(got.device, "Demo tablet");
        ASSERT_TRUE(got.picture) << "the big screen got a JPEG it could decode";
        EXPECT_EQ(got.picture->Width(), 512);
        EXPECT_EQ(got.picture->Height(), 362);
        int differing = 0;
        for (int y = 0; y < got.picture->Height(); y += 8) {
            for (int x = 0; x < got.picture->Width(); x += 8)
                differing += got.picture->At(x, y) == got.picture->At(0, 0) ? 0 : 1;
        }
        EXPECT_GT(differing, 100) << "a page with drawing on it";
    }

    // Lets `seconds` of the app's time pass in coarse frames: long waits
    // (the big screen's time-out) stay cheap in wall time.
    void WaitFor(double seconds)
    {
        for (double left = seconds; left > 0; left -= CoarseFrame)
            Step(std::min(left, CoarseFrame));
    }

    // Closes the newest dialog with its first button, as the visitor does,
    // and lets its closing clip end.
    bool CloseNewestDialog()
    {
        if (!NewestDialog() || !driver.Click("Button0"))
            return false;
        driver.Seconds(1.0);
        return true;
    }

    // Runs until `scene` is active and either shown or asking something.
    bool Settled(const std::string& scene, bool orAsking = true)
    {
        return RunUntil([&] {
            return engine.ActiveSceneName() == scene && LoadingScene::Instance
                && (!LoadingScene::Instance->PanelShown() || (orAsking && ModalManager::Count() > 0));
        }, Patience);
    }

    bool MenuShown()
    {
        return Settled("Menu", false) && ModalManager::Count() == 0 && UiDriver::Find("PlayButton");
    }

    static std::string NewestTitle()
    {
        GenericModal* dialog = NewestDialog();
        return dialog ? TextOf(dialog->m_Title) : std::string();
    }
    static std::string NewestBody()
    {
        GenericModal* dialog = NewestDialog();
        return dialog ? TextOf(dialog->m_Body) : std::string();
    }

    // What the visitor reads in the open dialogs, oldest first, wait
    // indications included.
    static std::vector<std::string> Shown()
    {
        std::vector<std::string> bodies;
        for (Modal* modal : ModalManager::OpenModals()) {
            if (auto* dialog = dynamic_cast<GenericModal*>(modal))
                bodies.push_back(TextOf(dialog->m_Body));
            else if (auto* wait = dynamic_cast<LoadingModal*>(modal))
                bodies.push_back(TextOf(wait->m_Body));
        }
        return bodies;
    }

    // The newest dialog offers one button, its first slot.
    static bool OneButton()
    {
        GenericModal* dialog = NewestDialog();
        const auto shown = dialog ? ShownButtons(*dialog) : std::vector<ShownButton> {};
        return shown.size() == 1 && shown[0].name == "Button0";
    }

    // Where the app is, for failure messages.
    std::string Scene() const
    {
        std::string where = "scene " + engine.ActiveSceneName();
        if (LoadingScene::Instance && LoadingScene::Instance->PanelShown())
            where += " (loading panel up)";
        for (const std::string& body : Shown())
            where += "; dialog \"" + body + "\"";
        return where;
    }

    static ObjectTracker& Tracker() { return ArCameraBehaviour::Instance()->Tracker(); }

    // Real work (servers, downloads, the archive) on a busy machine.
    static constexpr std::chrono::seconds Patience { 30 };
    static constexpr double CoarseFrame = 0.25;

    ScanServer::Login login;
    TempDir received;
    std::unique_ptr<NodeProcess> bigScreen;
    int receivedCount = 0;
};

} // namespace pagelift::test
