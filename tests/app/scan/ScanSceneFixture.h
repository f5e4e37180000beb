#pragma once

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/model/AssetBundle.h"
#include "src/content/BundleManager.h"
#include "src/scan/AppController.h"
#include "src/scan/CameraChoice.h"
#include "src/scan/CaptureCamera.h"
#include "src/scan/PanelScan.h"
#include "tests/app/ui/AppUiFixture.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>

namespace pagelift::test {

// The scan scene as the app opens it, with the "animals" sample theme
// (dog, cat, sea turtle) in place: its archive in the shared tables, its
// target database in the content folder, and the synthetic camera holding
// the dog's coloured page. The sample themes are generated once per run.
class ScanSceneTest : public AppUiTest {
protected:
    static constexpr int ThemeId = 1;

    static void SetUpTestSuite()
    {
        themes_ = new TempDir;
        const std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + themes_->Path().string() + "' --no-speech > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete themes_;
        themes_ = nullptr;
    }

    ScanSceneTest()
    {
        const std::filesystem::path source = themes_->Path() / "animals" / "1";
        const std::filesystem::path folder = std::filesystem::path(ConfigScript::AssetPath()) / std::to_string(ThemeId);
        std::filesystem::create_directories(folder);
        for (const char* file : { "database.xml", "database.dat" })
            std::filesystem::copy_file(source / file, folder / file);
        auto bundle = AssetBundle::Open(source / "android_bundle_animals.thmarc");
        EXPECT_TRUE(bundle);
        if (bundle)
            BundleManager::FillTables(*bundle, {}, std::make_shared<Material>());
        auto theme = std::make_shared<Theme>();
        theme->themeId = ThemeId;
        theme->name = "animals";
        GlobalData::Instance().SetCurrentTheme(theme);
        CameraChoice::Override("synthetic:" + Page("dog").string());
        LocalizationManager::Instance().SetCurrentLanguage("English");
        // Narration keeps the test's time, however long a loaded machine takes.
        AudioDevice::Install(std::make_unique<NullAudioDevice>(clock));
    }

    ~ScanSceneTest() override { CameraChoice::Override(std::nullopt); }

    static std::filesystem::path Page(const std::string& model)
    {
        return themes_->Path() / "animals" / "pages" / (model + "_page_coloured.jpg");
    }
    static RgbaBuffer PageImage(const std::string& model)
    {
        const auto picture = ImageCodec::LoadFile(Page(model));
        RgbaBuffer image(picture->Width(), picture->Height());
        image.pixels = picture->Bytes();
        return image;
    }

    // Opens "Main" through the loader and waits until it is ready; `beforeScene`
    // runs once the persistent objects are there.
    void OpenScanScene(const std::function<void()>& beforeScene = {})
    {
        BootWithoutServer();
        if (beforeScene)
            beforeScene();
        LoadingScene::Instance->LoadScene("Main");
        ASSERT_TRUE(RunUntil([] { return LoadingScene::Instance && LoadingScene::Instance->isReadyToCloseLoadingScene; }));
        ASSERT_TRUE(RunUntil([] { return !LoadingScene::Instance->PanelShown(); }));
        ASSERT_TRUE(AppController::Instance());
    }

    // Films `pages` instead of the chosen camera from now on.
    static void Film(std::vector<SyntheticPage> pages)
    {
        ArCameraBehaviour::Instance()->SetSource(std::make_unique<SyntheticCamera>(640, 480, std::move(pages)));
    }

    static AppController& App() { return *AppController::Instance(); }
    static GameObject* Model(const std::string& name)
    {
        auto found = App().GOModels.find(name);
        return found == App().GOModels.end() ? nullptr : found->second.Get();
    }
    bool RunUntilShown(const std::string& model, bool shown = true)
    {
        return RunUntil([&] { return Model(model) && Model(model)->ActiveSelf() == shown; });
    }

    static inline TempDir* themes_ = nullptr;
};

} // namespace pagelift::test
