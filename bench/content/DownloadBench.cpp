// A 200 MB content package from the devserver over loopback:
//  1. through the download handler (version check, routine, part file,
//     sync, rename), against the curl command-line tool writing the same URL
//     to a file (synced too) in the same run, with the growth of the
//     process's peak memory over the handler's downloads;
//  2. a download dropped at 60 % and tried again: the bytes fetched the
//     second time, from a server that honours ranges and from one that does not.
//
//   bench_content_download [repetitions]

#include "bench/support/CurlTool.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"
#include "src/content/BundleVersionChecker.h"
#include "src/content/DownloadFileHandler.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace pagelift;
using WallSeconds = std::chrono::duration<double>;

namespace {

// 209,715,200 bytes, a whole number of the 1 MiB chunks in which the archive is written; otherwise
// the file would come out larger than the size checked later.
constexpr std::uint64_t kSize = 200ull << 20;
// Must match the themeId in the theme.json text below, which is written out by hand.
constexpr int kThemeId = 9;

// Returns once the request is over, whether it succeeded or not; callers judge the result
// themselves.
void Wait(WebRequest& request)
{
    request.Send();
    while (!request.IsDone())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Must finish before the server starts. The bytes come from a generator with a fixed start whose
// unsigned arithmetic wraps around, so each run serves the same content.
void WriteThemes(const std::filesystem::path& themes)
{
    std::filesystem::path version = themes / "big" / "1";
    std::filesystem::create_directories(version);
    std::ofstream archive(version / "android_bundle_big.thmarc", std::ios::binary);
    std::vector<char> chunk(1 << 20);
    std::uint32_t state = 1;
    for (std::uint64_t written = 0; written < kSize; written += chunk.size()) {
        for (char& c : chunk)
            c = static_cast<char>(state = state * 1664525u + 1013904223u);
        archive.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    std::ofstream(themes / "big" / "theme.json") << R"({"themeId": 9, "name": "big", "title": "Big", "description": "",
        "status": 1, "dlcs": [], "versions": [{"version": "1", "status": 1, "packages": ["android_bundle_big.thmarc"]}]})";
}

std::string Login(const test::DevServer& server)
{
    WebRequest request(server.BaseUrl() + "/api/auth/logindevice", "POST");
    request.AddField("code", server.DemoCode());
    request.AddField("deviceType", "android");
    Wait(request);
    // An answer that is not JSON or lacks the token throws here and ends the program.
    return nlohmann::json::parse(request.Text())["data"]["device"]["token"];
}

void FeedAccount(const test::DevServer& server, const std::string& token)
{
    WebRequest request(server.BaseUrl() + "/api/account/getcontentbyaccountapp", "POST");
    request.SetRequestHeader("Authorization", "Bearer " + token);
    Wait(request);
    GlobalData& global = GlobalData::Instance();
    global.SetUserToken(token);
    global.SetUserContent(std::string(request.Text()));
    // The current theme is picked from the account's content, and main later takes the download
    // URL from it.
    for (const auto& [name, theme] : global.UserContentDic()) {
        if (theme->themeId == kThemeId)
            global.SetCurrentTheme(theme);
    }
}

// Reads the peak resident memory that Linux keeps for the process. The number is parsed up to its
// unit, and 0 is returned if the field is absent.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return 0;
}

double TimeHandler(Engine& engine, ManualClock& clock, DownloadFileHandler& handler)
{
    // Without the old folder the check finds no package and queues the whole download again. The
    // removal happens before the clock starts.
    std::filesystem::remove_all(BundleVersionChecker::ThemeFolder(kThemeId));
    auto start = std::chrono::steady_clock::now();
    BundleVersionChecker checker;
    checker.CheckVersion(false);
    handler.StartRoutine(handler.C_DownloadAsset());
    // Frames as fast as a busy loop would run them, so the figure is the
    // transfer's and not the frame interval's.
    do {
        // The engine's clock is moved by hand, so the routine advances only through these frames.
        // At least one frame runs before the handler is asked whether it is still busy.
        clock.Advance(0.001);
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (handler.IsDownloading());
    double seconds = WallSeconds(std::chrono::steady_clock::now() - start).count();
    std::error_code error;
    // With the error code a missing file yields a huge value instead of an exception, so missing
    // and incomplete files both fail this comparison.
    if (std::filesystem::file_size(BundleVersionChecker::ThemeFolder(kThemeId) / "android_bundle_big.thmarc", error) != kSize) {
        std::fprintf(stderr, "the handler's download failed\n");
        std::exit(1);
    }
    return seconds;
}

// The time includes starting the tool. The file is opened again only to sync it, since the
// handler's time includes a sync too; fsync flushes the file's data even if another process wrote
// it.
double TimeCurl(const std::string& url, const std::string& token, const std::string& output)
{
    const auto start = std::chrono::steady_clock::now();
    pagelift::bench::TimeCurlTool({ "--silent", "--show-error", "--fail", "-H", "Authorization: Bearer " + token, "--output", output, url });
    int fd = open(output.c_str(), O_WRONLY | O_CLOEXEC);
    fsync(fd);
    close(fd);
    return WallSeconds(std::chrono::steady_clock::now() - start).count();
}

// Needs at least one value; with an even count it takes the upper of the middle two. The copy
// keeps the caller's order.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Drops a resumable download at 60 % and tries again; returns the share of
// the file fetched the second time.
double RefetchedShare(const std::string& url, const std::string& token, const std::filesystem::path& target, std::uint64_t size)
{
    std::filesystem::remove(target);
    {
        // The block ends the first request's life before the second one opens the same target.
        WebRequest first(url);
        first.SetRequestHeader("Authorization", "Bearer " + token);
        first.SetResumableDownloadFile(target, "bench");
        first.Send();
        // For 200 MB the break comes at 125,829,120 bytes or slightly later, as the count is
        // polled. The second condition ends the wait if the transfer stops early.
        while (first.BytesReceived() < static_cast<std::int64_t>(size * 6 / 10) && !first.IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        first.Abort();
        // Waits for the abort to take effect, so the first transfer no longer writes when the
        // second begins.
        while (!first.IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    WebRequest second(url);
    second.SetRequestHeader("Authorization", "Bearer " + token);
    second.SetResumableDownloadFile(target, "bench");
    Wait(second);
    std::error_code error;
    // The full length is required, so a resumed part must have been completed and not merely
    // started.
    if (second.Status() != WebRequestStatus::Finished || std::filesystem::file_size(target, error) != size) {
        std::fprintf(stderr, "the second attempt failed: %s\n", second.Error().c_str());
        std::exit(1);
    }
    // Continuing after the break gives about 0.4, starting over gives 1.0.
    return static_cast<double>(second.BytesReceived()) / static_cast<double>(size);
}

} // namespace

int main(int argc, char** argv)
{
    int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    test::TempDir themes;
    WriteThemes(themes.Path());
    test::DevServer server(test::DevServer::Options { themes.Path() });
    test::TempDir data;
    Application::SetPersistentDataPath(data.Path());
    // Points the app at the local server, which has to happen before the account content is
    // fetched and downloads begin.
    DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
    std::string token = Login(server);
    FeedAccount(server, token);
    std::string url = GlobalData::Instance().CurrentTheme()->versions.at(0).packages.at(0).path;

    ManualClock clock;
    Engine engine { clock };
    auto* handler = GameObject::Create("DownloadFileHandler")->AddComponent<DownloadFileHandler>();
    std::string curlFile = (data.Path() / "curl.bin").string();

    long peakBefore = PeakKilobytes();
    // One untimed round of each, so first-time costs stay out of the medians. The memory figure
    // does include it.
    TimeHandler(engine, clock, *handler);
    TimeCurl(url, token, curlFile);
    std::vector<double> ours, curl;
    // Handler and curl take turns, so a change in the machine's load affects both.
    for (int i = 0; i < repetitions; ++i) {
        ours.push_back(TimeHandler(engine, clock, *handler));
        curl.push_back(TimeCurl(url, token, curlFile));
    }
    // The peak never falls by itself, so one difference covers all the handler's downloads.
    long peakGrowth = PeakKilobytes() - peakBefore;
    std::printf("200 MB package over loopback, median of %d: handler %.0f ms, curl %.0f ms, ratio %.2f; peak memory grew %.1f MB\n",
        repetitions, Median(ours) * 1000, Median(curl) * 1000, Median(ours) / Median(curl), peakGrowth / 1024.0);

    std::filesystem::path target = data.Path() / "resume" / "file.bin";
    double ranged = RefetchedShare(url, token, target, kSize);
    // The same length as the package, so the two shares can be compared directly.
    double plain = RefetchedShare(server.BaseUrl() + "/_test/bytes?n=" + std::to_string(kSize), token, target, kSize);
    std::printf("dropped at 60 %%, second attempt fetched: %.1f %% with ranges, %.1f %% from a server without them\n", ranged * 100,
        plain * 100);
    // Done while the engine and the server still exist; both are destroyed when main returns.
    WebClient::ResetShared();
    return 0;
}
