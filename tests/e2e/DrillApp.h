#pragma once

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/ar/ObjectTracker.h"
#include "engine/audio/NullAudioDevice.h"
#include "src/content/BundleVersionChecker.h"
#include "src/scan/AppController.h"
#include "src/scan/CameraChoice.h"
#include "src/scan/HandOverWait.h"
#include "src/server/LoginController.h"
#include "src/ui/LoadingModal.h"
#include "tests/app/ui/AppUiFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pagelift::test {

// The whole app in this process, from its first scene, as a venue runs it:
// the real start-up reads the configuration, the Login scene checks the
// device, the Menu fetches and loads the theme, and the scan scene films the
// dog's coloured page of the sample "animals" theme with the synthetic
// camera. Time is the manual clock; the servers are real. The flows work
// the screens as a visitor does.
class DrillApp : public AppUiTest {
protected:
    DrillApp()
    {
        AudioDevice::Install(std::make_unique<NullAudioDevice>(clock));
        CameraChoice::Override("synthetic:" + (ThemesDir() / "animals" / "pages" / "dog_page_coloured.jpg").string());
        LocalizationManager::Instance().SetCurrentLanguage("English");
    }

    ~DrillApp() override { CameraChoice::Override(std::nullopt); }

    static std::filesystem::path ThemesDir() { return PAGELIFT_SAMPLE_THEMES; }

    // The REST and room servers at `baseUrl`.
    static void PointAt(const std::string& baseUrl)
    {
        DeploymentSettings::Override(baseUrl, baseUrl + "/socket.io/", std::nullopt);
        ConfigScript::Reset();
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
};

} // namespace pagelift::test
