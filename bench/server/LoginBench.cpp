// Two figures of server access against the devserver over loopback:
//   1. a blocking token check through the REST client, against the same POST
//      made with the curl command-line tool in the same run (medians);
//   2. from the login button to the Menu scene being active, on real time,
//      less the fixed waits of the flow (the progress dialog's 1 s and the
//      0.5 s after it; the scene loader's own 0.3 s is shown apart).
//
//   bench_server_login [token checks] [logins]

#include "bench/support/CurlTool.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/io/SettingsStore.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Display.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiDriver.h"
#include "src/scenes/PersistentLayout.h"
#include "src/scenes/SceneRegistry.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "src/shell/LoadingScene.h"
#include "src/shell/Preload.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Runs the app headless in the benchmark process, with a null renderer and real time, against a
// devserver that main starts. One frame of a Boot scene sets up the loader and the socket
// controller. The token checks then call ApiController directly and turn no frames, while the
// login runs press the real UI and keep the engine turning until the wanted scene is active. Both
// parts share GlobalData, and the logins go through LoadingScene::Instance, so Boot has to run
// before them.
extern char** environ;

namespace {

using namespace pagelift;
using Clocked = std::chrono::steady_clock;

// Subtracted once from the median, not from each sample, so it must match the waits in the login
// flow: 1 + 0.5.
constexpr double FixedLoginWaits = 1.5;
constexpr double LoaderDelay = LoadingScene::LoadDelaySeconds;

double Since(Clocked::time_point start)
{
    return std::chrono::duration<double>(Clocked::now() - start).count();
}

// Takes a copy, so the caller's samples keep their order. Needs at least one value, since middle -
// 1 would wrap on an empty list. For 4, 1, 3, 2 the sorted middle pair is 2 and 3, giving 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The token goes to curl in files, so it shows on no command line.
double TimeCurl(const std::string& url, const std::string& headerFile, const std::string& formFile)
{
    // The @ prefix makes curl read the value from a file, --data turns the request into a POST,
    // and --fail makes an HTTP error status a failed exit.
    return pagelift::bench::TimeCurlTool({ "--silent", "--show-error", "--fail", "--output", "/dev/null", "--header", "@" + headerFile,
        "--data", "@" + formFile, url });
}

// Logs in with the demo code by a plain request, outside the UI, to get a token for the checks. A
// body that isn't JSON makes parse throw, which ends the run.
Device LoginAnswer(const test::DevServer& server)
{
    WebRequest request(server.BaseUrl() + "/api/auth/logindevice", "POST");
    request.AddField("code", server.DemoCode());
    request.AddField("deviceType", "1");
    request.Send();
    while (!request.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto device = nlohmann::json::parse(request.Text())["data"]["device"];
    return { device["deviceId"], device["devicePackId"], device["name"], device["token"], {}, {} };
}

// Tests the condition before each frame, so no frame runs once it holds, and a timed wait is only
// as fine as one frame. After 20 seconds the whole process exits with 1.
void RunUntil(Engine& engine, const std::function<bool()>& done)
{
    auto deadline = Clocked::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clocked::now() > deadline) {
            std::fprintf(stderr, "the app did not get there (scene %s)\n", engine.ActiveSceneName().c_str());
            std::exit(1);
        }
        engine.RunFrame();
    }
}

void TokenChecks(const test::DevServer& server, const test::TempDir& dir, int repetitions)
{
    Device demo = LoginAnswer(server);
    GlobalData::Instance().StoreLogin(demo);
    const std::string headerFile = (dir.Path() / "header").string();
    const std::string formFile = (dir.Path() / "form").string();
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // curl reads them.
    std::ofstream(headerFile) << "Authorization: Bearer " << demo.Token << "\n";
    std::ofstream(formFile) << "token=" << demo.Token;
    const std::string url = server.BaseUrl() + "/api/auth/checktoken";

    ApiController& api = ApiController::Instance();
    // Only a code of 1 counts as success; anything else ends the run, so no failed check enters
    // the median.
    auto ours = [&] {
        auto start = Clocked::now();
        if (api.CheckToken(demo.Token).code != 1) {
            std::fprintf(stderr, "the token check failed\n");
            std::exit(1);
        }
        return Since(start);
    };
    // One untimed call each keeps first-call costs out of the samples.
    ours();
    TimeCurl(url, headerFile, formFile);
    std::vector<double> oursTimes, curlTimes;
    // The two take turns, so a drift in machine load falls on both.
    for (int i = 0; i < repetitions; ++i) {
        oursTimes.push_back(ours());
        curlTimes.push_back(TimeCurl(url, headerFile, formFile));
    }
    double a = Median(oursTimes), b = Median(curlTimes);
    std::printf("token check, median of %d: ApiController %.2f ms, curl %.2f ms, ratio %.2f\n", repetitions, a * 1000,
        b * 1000, a / b);
}

void Logins(Engine& engine, UiDriver& driver, const test::DevServer& server, int repetitions)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        GlobalData::Instance().ResetGlobalData();
        LoadingScene::Instance->LoadScene("Login");
        // Login can be active while the loader's panel is still up, so both are awaited before the
        // click.
        RunUntil(engine, [&] { return engine.ActiveSceneName() == "Login" && !LoadingScene::Instance->PanelShown(); });
        UiDriver::Find("InputDeviceID")->GetComponent<InputField>()->SetText(server.DemoCode());
        auto start = Clocked::now();
        driver.Click("ButtonLogin");
        RunUntil(engine, [&] { return engine.ActiveSceneName() == "Menu"; });
        times.push_back(Since(start));
    }
    double median = Median(times);
    // With a median of 1.9 s and a loader delay of 0.3 s this prints 1900.0, 400.0 and 100.0 ms.
    std::printf("login button to Menu active, median of %d: %.1f ms in all; %.1f ms without the fixed %.1f s; "
                "%.1f ms without the loader's %.1f s too\n",
        repetitions, median * 1000, (median - FixedLoginWaits) * 1000, FixedLoginWaits,
        (median - FixedLoginWaits - LoaderDelay) * 1000, LoaderDelay);
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that isn't a number, which max raises to 1, so Median never gets an
    // empty list.
    const int checks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int logins = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    test::TempDir data;
    Application::SetPersistentDataPath(data.Path());
    test::DevServer server;
    DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);

    RealClock clock;
    Engine engine { clock };
    NullRenderer renderer;
    Display display { engine, renderer, nullptr, 1920, 1080 };
    UiDriver driver { engine };
    SceneRegistry::RegisterAll(engine);
    engine.RegisterScene("Boot", [] {
        GameObject::Create("Preload")->AddComponent<Preload>()->SetEnabled(false);
        PersistentLayout::BuildLoader();
        GameObject::Create("SocketController")->AddComponent<SocketController>();
    });
    engine.LoadScene("Boot");
    engine.RunFrame();

    TokenChecks(server, data, checks);
    Logins(engine, driver, server, logins);
    // Called while the server and engine still exist, as locals are destroyed only when main
    // returns.
    WebClient::ResetShared();
    return 0;
}
