// The scan scene's speed: the JPEG encoding of a capture, the scene's CPU work
// per frame with one page tracked (640x480 camera, the null renderer, so no
// GL rasterising), and a scan from the press to the hand-over that the
// devserver relays to its big screen (loopback, token check included).
//
//   bench_scan [--runs N]
// It generates the sample themes, starts the devserver and its command-line
// big screen, and prints medians (milliseconds). PAGELIFT_BENCH_LOG=1 also
// shows the app's log lines and each scan's time.
#include "engine/ar/ArCameraBehaviour.h"
#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/io/SettingsStore.h"
#include "engine/model/AssetBundle.h"
#include "engine/net/SocketIoClient.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Display.h"
#include "src/content/BundleManager.h"
#include "src/scan/AppController.h"
#include "src/scan/CameraChoice.h"
#include "src/scan/CaptureCamera.h"
#include "src/scan/JpegEncoder.h"
#include "src/scan/PanelScan.h"
#include "src/scan/ScanUploader.h"
#include "src/scenes/PersistentLayout.h"
#include "src/scenes/SceneRegistry.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"
#include "src/ui/LocalizationManager.h"
#include "src/ui/ModalManager.h"
#include "tests/support/DevServer.h"
#include "tests/support/NodeProcess.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

using namespace pagelift;
using WallClock = std::chrono::steady_clock;

namespace {

double Ms(WallClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double Time(const std::function<void()>& work)
{
    const auto start = WallClock::now();
    work();
    return Ms(WallClock::now() - start);
}

void Row(const char* what, double median, const char* goal)
{
    std::printf("| %-58s | %8.3f | %-8s |\n", what, median, goal);
}

Bitmap CapturePicture()
{
    const RgbaBuffer page = ColourInPage(DrawLineArtPage(7, 512, 362), 3);
    return Bitmap(page.width, page.height, page.pixels);
}

void EncodeRows(int runs)
{
    const Bitmap capture = CapturePicture();
    std::vector<double> worker, direct;
    for (int i = 0; i < runs; ++i) {
        worker.push_back(Time([&] {
            JpegEncoder encoder;
            encoder.Start(capture);
            while (!encoder.IsDone())
                std::this_thread::yield();
        }));
        direct.push_back(Time([&] { ImageCodec::EncodeJpeg(capture, 75); }));
    }
    Row("JPEG encode 512x362, quality 75 (worker, start to done)", Median(worker), "<= 1.5");
    Row("  of which the codec itself", Median(direct), "");
}

// The app's world: the persistent objects without the start-up request, the
// scan scene opened through the loader, the theme's content in place.
struct World {
    test::TempDir data;
    ManualClock clock;
    Engine engine { clock };
    NullRenderer renderer;
    Display display { engine, renderer, nullptr, 1920, 1080 };

    World(const std::filesystem::path& themes)
    {
        Application::SetPersistentDataPath(data.Path());
        SettingsStore::ResetShared();
        const std::filesystem::path source = themes / "animals" / "1";
        const std::filesystem::path folder = std::filesystem::path(ConfigScript::AssetPath()) / "1";
        std::filesystem::create_directories(folder);
        for (const char* file : { "database.xml", "database.dat" })
            std::filesystem::copy_file(source / file, folder / file);
        BundleManager::FillTables(*AssetBundle::Open(source / "android_bundle_animals.thmarc"), {}, std::make_shared<Material>());
        auto theme = std::make_shared<Theme>();
        theme->themeId = 1;
        theme->name = "animals";
        GlobalData::Instance().SetCurrentTheme(theme);
        CameraChoice::Override("synthetic:" + (themes / "animals" / "pages" / "dog_page_coloured.jpg").string());
        LocalizationManager::Instance().SetCurrentLanguage("English");
        SceneRegistry::RegisterAll(engine);
        engine.RegisterScene("Bare", [] {
            GameObject::Create("Preload")->AddComponent<Preload>()->SetEnabled(false);
            PersistentLayout::BuildLoader();
        });
        engine.LoadScene("Bare");
        Step();
    }

    void Step()
    {
        clock.Advance(1.0 / 30.0);
        engine.RunFrame();
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = WallClock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (WallClock::now() > deadline)
                return false;
            Step();
        }
        return true;
    }
    bool OpenScanScene()
    {
        LoadingScene::Instance->LoadScene("Main");
        return RunUntil([] { return LoadingScene::Instance->isReadyToCloseLoadingScene; })
            && RunUntil([] { return AppController::Instance()->CurrentModel == "dog"; });
    }
};

void FrameRows(World& world, int runs)
{
    if (!world.OpenScanScene()) {
        std::puts("the dog's page was not found");
        return;
    }
    ArCameraBehaviour& arCamera = *ArCameraBehaviour::Instance();
    std::vector<double> frame, tracking, warp, copies;
    for (int i = 0; i < runs; ++i) {
        frame.push_back(Time([&] { world.Step(); }));
        const TrackerTimings& t = arCamera.Tracker().Tracker().LastTimings();
        tracking.push_back(t.detectionMs + t.trackingMs);
    }
    // The parts of a frame measured on their own, on the scene's own data.
    RegionCapture capture;
    capture.SetPlaneExtents(0.297f, 0.21f);
    ImageTargetBehaviour* dog = nullptr;
    for (auto* target : arCamera.Tracker().TrackableBehaviours())
        dog = target->TargetName() == "dog" ? target : dog;
    const RgbaBuffer frameCopy = arCamera.Frame();
    auto texture = std::make_shared<Texture>(512, 362);
    auto feed = std::make_shared<Texture>(640, 480);
    for (int i = 0; i < runs; ++i) {
        warp.push_back(Time([&] { capture.Update(frameCopy, dog->Outline()); }));
        copies.push_back(Time([&] {
            std::memcpy(texture->EditPixels().Data(), capture.Target().pixels.data(), capture.Target().pixels.size());
            std::memcpy(feed->EditPixels().Data(), frameCopy.pixels.data(), frameCopy.pixels.size());
        }));
    }
    // The synthetic camera paints each frame (perspective, noise, blur) inside
    // the frame's time; a real camera hands its frames over, so that is left out.
    auto source = CameraChoice::Current().Open();
    RgbaBuffer painted;
    std::vector<double> camera;
    for (int i = 0; i < runs; ++i)
        camera.push_back(Time([&] { source->Read(painted); }));
    const bool stillTracked = AppController::Instance()->CurrentModel == "dog";
    Row("Scan scene frame, one page tracked, 640x480 (CPU, null GL)", Median(frame) - Median(camera), "<= 6");
    Row("  tracking (detection and following)", Median(tracking), "");
    Row("  region capture warp to 512x362", Median(warp), "");
    Row("  capture and camera picture into their textures", Median(copies), "");
    Row("  models, interface, the rest", Median(frame) - Median(camera) - Median(tracking) - Median(warp) - Median(copies), "");
    Row("(not counted: the synthetic camera painting the frame)", Median(camera), "");
    if (!stillTracked)
        std::puts("(the page was lost during the run)");
}

// Logs the demo device in as the Login scene would and joins its room, with
// the room channel in place before the scan scene opens, as in the app.
void JoinRoom(World& world, const test::DevServer& server)
{
    WebRequest login(server.BaseUrl() + "/api/auth/logindevice", "POST");
    login.AddField("code", server.DemoCode());
    login.AddField("deviceType", "android");
    login.Send();
    while (!login.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto device = nlohmann::json::parse(login.Text())["data"]["device"];
    SettingsStore& store = SettingsStore::Shared();
    store.SetString(GlobalData::Pref_UserToken_string, device.value("token", ""));
    store.SetString(GlobalData::Pref_DeviceId_string, device.value("deviceId", ""));
    store.SetString(GlobalData::Pref_DevicePackId_string, device.value("devicePackId", ""));
    store.SetString(GlobalData::Pref_DeviceName_string, device.value("name", ""));
    GameObject::Create("SocketController")->AddComponent<SocketController>();
    world.RunUntil([] { return SocketController::Instance()->Client() && SocketController::Instance()->Client()->IsConnected(); });
    SocketController::Instance()->JoinRoom();
}

void HandOverRows(World& world, const test::DevServer& server, int runs)
{
    auto bigScreen = server.StartBigScreen({ "--delay", "0", "--time", "0" });
    world.RunUntil([] { return AppController::Instance()->CurrentModel == "dog"; });
    PanelScan& panel = *GameObject::Find("PanelScan")->GetComponent<PanelScan>();
    AppController& app = *AppController::Instance();
    std::vector<double> total, token, readBack, encode, upload;
    for (int i = 0; i < runs; ++i) {
        // A model shown and the scene ready (the tracker restarts 2 s after a
        // hand-over); a run that never gets there is left out.
        if (!world.RunUntil([&] { return app.IsScanable() && !app.CurrentModel.empty(); }))
            continue;
        const auto start = WallClock::now();
        panel.OnClickScan();
        // Frames run as fast as the machine goes until the big screen's
        // answer (sent at once) is back: a bound above the relay's own time.
        world.RunUntil([&] { return app.IsScanable(); });
        total.push_back(Ms(WallClock::now() - start));
        if (std::getenv("PAGELIFT_BENCH_LOG"))
            std::fprintf(stderr, "scan %d: %.1f ms\n", i, total.back());
        bigScreen->WaitForLine("big screen received", std::chrono::seconds(20));
        ModalManager::RemoveAll<Modal>(true);
        app.StartTracker();

        const std::string& userToken = GlobalData::Instance().UserToken();
        token.push_back(Time([&] { ApiController::Instance().CheckToken(userToken); }));
        auto frozen = std::make_shared<Texture>(1, 1);
        readBack.push_back(Time([&] { frozen->SetPixels(app.RenderCamera->TargetTexture()->Pixels()); }));
        std::vector<std::uint8_t> jpeg;
        encode.push_back(Time([&] {
            JpegEncoder encoder;
            encoder.Start(frozen->Pixels());
            while (!encoder.IsDone())
                std::this_thread::yield();
            jpeg = encoder.TakeBytes();
        }));
        upload.push_back(Time([&] {
            auto request = ScanUploader::SendUploadRequest(jpeg);
            while (!request->IsDone())
                std::this_thread::yield();
        }));
    }
    Row("Scan press to the big screen's answer (\"SetTexture\" relayed)", Median(total), "<= 150");
    Row("  token check", Median(token), "");
    Row("  capture read-back into the scan texture", Median(readBack), "");
    Row("  JPEG encode (worker)", Median(encode), "");
    Row("  upload (loopback)", Median(upload), "");
    Row("  frames waited, hand-over emit, relay and answer (the rest)",
        Median(total) - Median(token) - Median(readBack) - Median(encode) - Median(upload), "");
    BundleManager::ClearTables();
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info || std::getenv("PAGELIFT_BENCH_LOG"))
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    test::TempDir themes;
    const std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + themes.Path().string() + "' --no-speech > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::puts("themegen failed");
        return 1;
    }
    std::printf("| %-58s | %8s | %-8s |\n|%s|%s|%s|\n", "what (median of runs)", "ms", "goal", std::string(60, '-').c_str(),
        std::string(10, '-').c_str(), std::string(10, '-').c_str());
    EncodeRows(runs * 10);
    test::DevServer server;
    DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
    World world(themes.Path());
    JoinRoom(world, server);
    FrameRows(world, runs * 10);
    HandOverRows(world, server, runs);
    return 0;
}
