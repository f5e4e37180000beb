// The scan scene's speed: the scene's CPU work per frame with one page
// tracked (640x480 camera, the null renderer, so no GL rasterising), the
// JPEG encoding of its capture as the app runs it (the shared worker
// included), and a scan from the press to the hand-over that the devserver
// relays to its big screen (loopback, token check included). Frames run at
// the app's 30 a second throughout.
//
//   bench_scan [--runs N] [--cpu C] [--server-cpu S] [--only frame|encode|scan]
// --cpu pins the app to CPU C, --server-cpu the devserver and its big screen
// to CPU S; --only runs one part, for a profiler. It generates the sample
// themes, starts the devserver and its command-line big screen, and prints
// medians (milliseconds). PAGELIFT_BENCH_LOG=1 also shows the app's log
// lines and each scan's time.
#include "engine/ar/ArCameraBehaviour.h"
#include "engine/ar/CameraSource.h"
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>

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
    std::printf("| %-72s | %8.3f | %-8s |\n", what, median, goal);
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<std::size_t>(fraction * double(values.size() - 1))];
}

// The main thread's own CPU time: what the frame costs without the time
// other programs of a shared machine take the CPU away from it.
double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct FrameTime {
    double wallMs;
    double cpuMs;
};

// Frames painted ahead by the scene's own synthetic camera, handed over
// forwards and then backwards so that the page keeps moving smoothly. A real
// camera delivers its frames ready to use, so the painting (noise, blur,
// perspective: longer than the frame itself) stays out of the frame; the
// hand-over, a copy of the frame, stays in.
class ReplayCamera : public CameraSource {
public:
    ReplayCamera(CameraSource& painter, int count)
        : frames_(static_cast<std::size_t>(count))
    {
        for (RgbaBuffer& frame : frames_)
            painter.Read(frame);
    }

    bool Read(RgbaBuffer& frame) override
    {
        frame = frames_[static_cast<std::size_t>(next_)];
        if (next_ + step_ < 0 || next_ + step_ >= static_cast<int>(frames_.size()))
            step_ = -step_;
        next_ += step_;
        return true;
    }

private:
    std::vector<RgbaBuffer> frames_;
    int next_ = 0;
    int step_ = 1;
};

// Stamps the start and the end of the frame's render step: one hook is
// added before the display's own, the other after it.
struct RenderStamps {
    WallClock::time_point start, end;
    explicit RenderStamps(Engine& engine)
    {
        engine.AddHook(FramePhase::Render, [this] { start = WallClock::now(); });
    }
    void CloseAfterDisplay(Engine& engine)
    {
        engine.AddHook(FramePhase::Render, [this] { end = WallClock::now(); });
    }
    double Ms() const { return ::Ms(end - start); }
};

// The app's world: the persistent objects without the start-up request, the
// scan scene opened through the loader, the theme's content in place.
struct World {
    test::TempDir data;
    ManualClock clock;
    Engine engine { clock };
    RenderStamps render { engine };
    NullRenderer renderer;
    Display display { engine, renderer, nullptr, 1920, 1080 };

    World(const std::filesystem::path& themes)
    {
        render.CloseAfterDisplay(engine);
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
    // A frame at the app's own pace, 30 a second as Preload sets it and as
    // Engine::Run holds it: work that waits once a frame costs what it costs
    // in the app, and each frame finds the caches as the idle time after the
    // last one left them. Returns the frame's own time.
    FrameTime PacedStep()
    {
        constexpr auto period = std::chrono::microseconds(1'000'000 / 30);
        const auto start = WallClock::now();
        const double cpuStart = ThreadCpuMs();
        Step();
        const FrameTime time { Ms(WallClock::now() - start), ThreadCpuMs() - cpuStart };
        std::this_thread::sleep_until(start + period);
        return time;
    }
    int RunPacedUntil(const std::function<bool()>& done)
    {
        int frames = 0;
        while (!done() && frames < 30 * 20) {
            PacedStep();
            ++frames;
        }
        return frames;
    }
    bool OpenScanScene()
    {
        LoadingScene::Instance->LoadScene("Main");
        return RunUntil([] { return LoadingScene::Instance->isReadyToCloseLoadingScene; })
            && RunUntil([] { return AppController::Instance()->CurrentModel == "dog"; });
    }
};

// The two copies the scene makes each frame, measured on their own: the
// capture into the models' texture and the camera frame into the video
// background's.
double CopyMs(ArCameraBehaviour& arCamera, int runs)
{
    const RgbaBuffer& capture = arCamera.Capture().Target();
    const RgbaBuffer& camera = arCamera.Frame();
    Texture captureTexture(capture.width, capture.height);
    Texture cameraTexture(camera.width, camera.height);
    std::vector<double> copies;
    for (int i = 0; i < runs; ++i) {
        copies.push_back(Time([&] {
            std::memcpy(captureTexture.EditPixels().Data(), capture.pixels.data(), capture.pixels.size());
            std::memcpy(cameraTexture.EditPixels().Data(), camera.pixels.data(), camera.pixels.size());
        }));
    }
    return Median(copies);
}

void FrameRows(World& world, int frames)
{
    ArCameraBehaviour& arCamera = *ArCameraBehaviour::Instance();
    AppController& app = *AppController::Instance();
    auto painter = CameraChoice::Current().Open();
    arCamera.SetSource(std::make_unique<ReplayCamera>(*painter, 150));
    // The replay starts elsewhere than the scene's camera was: the page is
    // found again and the tracker settles before anything is counted.
    world.RunUntil([&] { return app.CurrentModel == "dog"; });
    for (int i = 0; i < 60; ++i)
        world.Step();
    std::vector<double> frameCpu, frame, camera, tracking, following, searching, capture, render, rest, withoutTracking;
    int lostFrames = 0;
    for (int i = 0; i < frames; ++i) {
        const FrameTime time = world.PacedStep();
        const double total = time.wallMs;
        const ArFrameCosts& ar = arCamera.LastCosts();
        frameCpu.push_back(time.cpuMs);
        frame.push_back(total);
        camera.push_back(ar.cameraMs);
        tracking.push_back(ar.trackingMs);
        following.push_back(arCamera.Tracker().Tracker().LastTimings().trackingMs);
        searching.push_back(arCamera.Tracker().Tracker().LastTimings().detectionMs);
        capture.push_back(ar.captureMs);
        render.push_back(world.render.Ms());
        rest.push_back(total - ar.cameraMs - ar.trackingMs - ar.captureMs - world.render.Ms());
        withoutTracking.push_back(total - ar.trackingMs);
        lostFrames += app.CurrentModel == "dog" ? 0 : 1;
    }
    char what[96];
    std::snprintf(what, sizeof what, "Scan scene frame, one page tracked, 640x480 (CPU time, null GL; %d frames, 30/s)", frames);
    Row(what, Median(frameCpu), "<= 6");
    Row("  90th percentile of the frame (CPU time)", Percentile(frameCpu, 0.9), "");
    Row("  the frame in wall time (the parts below are wall time too)", Median(frame), "");
    Row("  tracking (the tracker and its found and lost notices)", Median(tracking), "");
    Row("    following the tracked page", Median(following), "");
    Row("    searching for the pages not tracked", Median(searching), "");
    Row("  the frame without tracking", Median(withoutTracking), "");
    Row("    camera frame handed over (a copy)", Median(camera), "");
    Row("    region capture (warp and true colours)", Median(capture), "");
    Row("    render step (scene and interface draw lists, null GL)", Median(render), "");
    Row("    the rest (models, interface, textures, routines)", Median(rest), "");
    Row("      of which the capture and the camera picture copied into their textures", CopyMs(arCamera, frames), "");
    if (lostFrames > 0)
        std::printf("(the page was not tracked in %d of the frames)\n", lostFrames);
}

// As the app encodes, on the shared worker, but waited for at once rather
// than looked at once a frame.
std::vector<std::uint8_t> EncodeOnWorker(const Bitmap& picture)
{
    JpegEncoder encoder;
    encoder.Start(picture);
    while (!encoder.IsDone())
        std::this_thread::yield();
    return encoder.TakeBytes();
}

// The capture as the app freezes it, encoded through the shared worker from
// the start to the done flag, and by the codec alone. Frames of the scene
// at the app's pace run before each encoding, as they do before a scan in
// the app, so the encoder finds the caches as a frame and the idle time
// after it leave them; encodings back to back, the last row, run warmer.
void EncodeRows(World& world, int runs)
{
    std::vector<double> worker, direct;
    for (int i = 0; i < runs; ++i) {
        world.PacedStep();
        world.PacedStep();
        const Bitmap& capture = AppController::Instance()->RenderCamera->TargetTexture()->Pixels();
        if (i % 2 == 0)
            worker.push_back(Time([&] { EncodeOnWorker(capture); }));
        else
            direct.push_back(Time([&] { ImageCodec::EncodeJpeg(capture, JpegEncoder::DefaultQuality); }));
    }
    const Bitmap& capture = AppController::Instance()->RenderCamera->TargetTexture()->Pixels();
    char what[96];
    std::snprintf(what, sizeof what, "JPEG encode %dx%d capture, quality 75 (worker, start to done)", capture.Width(),
        capture.Height());
    Row(what, Median(worker), "<= 1.5");
    Row("  of which the codec itself", Median(direct), "");
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i)
        warm.push_back(Time([&] { EncodeOnWorker(capture); }));
    Row("  the same, encodings back to back (warm caches)", Median(warm), "");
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

using NodeProcessPtr = std::unique_ptr<test::NodeProcess>;

// When the upload loop logs its success it hands the URL over at once.
std::optional<WallClock::time_point> handedOver;

void HandOverRows(World& world, NodeProcessPtr& bigScreen, int runs)
{
    world.RunUntil([] { return AppController::Instance()->CurrentModel == "dog"; });
    PanelScan& panel = *GameObject::Find("PanelScan")->GetComponent<PanelScan>();
    AppController& app = *AppController::Instance();
    std::vector<double> total, emitted, frames, token, readBack, encode, upload;
    for (int i = 0; i < runs; ++i) {
        // A model shown and the scene ready (the tracker restarts 2 s after a
        // hand-over); a run that never gets there is left out.
        if (!world.RunUntil([&] { return app.IsScanable() && !app.CurrentModel.empty(); }))
            continue;
        handedOver.reset();
        const auto start = WallClock::now();
        panel.OnClickScan();
        // Until the big screen's answer (sent at once) is back: a bound above
        // the moment the devserver has the hand-over.
        frames.push_back(world.RunPacedUntil([&] { return app.IsScanable(); }));
        total.push_back(Ms(WallClock::now() - start));
        emitted.push_back(handedOver ? Ms(*handedOver - start) : 0.0);
        if (std::getenv("PAGELIFT_BENCH_LOG"))
            std::fprintf(stderr, "scan %d: %.1f ms, %.0f frames\n", i, total.back(), frames.back());
        bigScreen->WaitForLine("big screen received", std::chrono::seconds(20));
        ModalManager::RemoveAll<Modal>(true);
        app.StartTracker();

        const std::string& userToken = GlobalData::Instance().UserToken();
        token.push_back(Time([&] { ApiController::Instance().CheckToken(userToken); }));
        auto frozen = std::make_shared<Texture>(1, 1);
        readBack.push_back(Time([&] { frozen->SetPixels(app.RenderCamera->TargetTexture()->Pixels()); }));
        std::vector<std::uint8_t> jpeg;
        encode.push_back(Time([&] { jpeg = EncodeOnWorker(frozen->Pixels()); }));
        upload.push_back(Time([&] {
            auto request = ScanUploader::SendUploadRequest(jpeg);
            while (!request->IsDone())
                std::this_thread::yield();
        }));
    }
    Row("Scan press to the big screen's answer, frames at 30 a second", Median(total), "<= 150");
    Row("  press to \"SetTexture\" emitted (upload answered)", Median(emitted), "");
    Row("  frames from the press to the answer (count)", Median(frames), "");
    Row("  token check", Median(token), "");
    Row("  capture read-back into the scan texture", Median(readBack), "");
    Row("  JPEG encode (worker)", Median(encode), "");
    Row("  upload (loopback)", Median(upload), "");
}

// Pins the bench, and what it starts from then on, to one CPU.
bool PinTo(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

void PrintConditions(int serverCpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::string cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus += (cpus.empty() ? "" : ",") + std::to_string(cpu);
    }
    double load[3] {};
    getloadavg(load, 3);
    std::printf("app on CPUs %s, servers on %s; load %.2f %.2f %.2f\n", cpus.c_str(),
        serverCpu >= 0 ? std::to_string(serverCpu).c_str() : "the same", load[0], load[1], load[2]);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 30;
    int appCpu = -1;
    int serverCpu = -1;
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--cpu") == 0)
            appCpu = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--server-cpu") == 0)
            serverCpu = std::atoi(argv[i + 1]);
    }
    const auto wanted = [&only](const char* part) { return only.empty() || only == part; };
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (line.find("Upload complete!") != std::string_view::npos)
            handedOver = WallClock::now();
        if (level != LogLevel::Info || std::getenv("PAGELIFT_BENCH_LOG"))
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    test::TempDir themes;
    const std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + themes.Path().string() + "' --no-speech > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::puts("themegen failed");
        return 1;
    }
    // The devserver and its big screen inherit the CPU set of the moment
    // they start: their own CPU, so that they take none of the app's.
    if (serverCpu >= 0 && !PinTo(serverCpu))
        std::printf("cannot pin the servers to CPU %d\n", serverCpu);
    test::DevServer server;
    NodeProcessPtr bigScreen = wanted("scan") ? server.StartBigScreen({ "--delay", "0", "--time", "0" }) : nullptr;
    if (appCpu >= 0 && !PinTo(appCpu))
        std::printf("cannot pin the app to CPU %d\n", appCpu);
    DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
    World world(themes.Path());
    JoinRoom(world, server);
    if (!world.OpenScanScene()) {
        std::puts("the dog's page was not found");
        return 1;
    }
    PrintConditions(serverCpu);
    std::printf("| %-72s | %8s | %-8s |\n|%s|%s|%s|\n", "what (median)", "ms", "goal", std::string(74, '-').c_str(),
        std::string(10, '-').c_str(), std::string(10, '-').c_str());
    if (wanted("frame"))
        FrameRows(world, runs * 10);
    if (wanted("encode"))
        EncodeRows(world, runs * 4);
    if (wanted("scan"))
        HandOverRows(world, bigScreen, runs);
    BundleManager::ClearTables();
    return 0;
}
