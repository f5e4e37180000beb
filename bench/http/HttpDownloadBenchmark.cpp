// Times a 50 MB download from the devserver over loopback through the HTTP
// facility, against the curl command-line tool fetching the same URL in the
// same run. Prints the median of several repetitions and the ratio.
//
//   bench_http_download [repetitions]

#include "bench/support/CurlTool.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using pagelift::WebRequest;
using Seconds = std::chrono::duration<double>;

constexpr std::int64_t kSize = 50 * 1024 * 1024;

// Polls as often as a busy frame loop would, so the figure is the transfer's
// and not the poll interval's.
double TimeRequest(WebRequest& request)
{
    auto start = std::chrono::steady_clock::now();
    request.Send();
    while (!request.IsDone())
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
    if (request.Status() != pagelift::WebRequestStatus::Finished || request.BytesReceived() != kSize) {
        std::fprintf(stderr, "download failed: %s\n", request.Error().c_str());
        std::exit(1);
    }
    return seconds;
}

// With `sync`, the file is flushed to disk afterwards, the same guarantee a
// download to a file through the facility gives before its rename.
double TimeCurl(const std::string& url, const std::string& output, bool sync = false)
{
    const auto start = std::chrono::steady_clock::now();
    pagelift::bench::TimeCurlTool({ "--silent", "--show-error", "--fail", "--output", output, url });
    if (sync) {
        int fd = open(output.c_str(), O_WRONLY | O_CLOEXEC);
        fsync(fd);
        close(fd);
    }
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Contest {
    const char* name;
    std::function<double()> ours;
    std::function<double()> curl;
    std::vector<double> oursTimes, curlTimes;
};

} // namespace

int main(int argc, char** argv)
{
    int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    pagelift::test::DevServer server;
    pagelift::test::TempDir dir;
    std::string url = server.BaseUrl() + "/_test/bytes?n=" + std::to_string(kSize);
    std::string file = (dir.Path() / "download.bin").string();
    std::string shmFile = "/dev/shm/pagelift-bench-" + std::to_string(getpid()) + ".bin";

    std::vector<Contest> contests = {
        { "to memory (curl to /dev/null)",
            [&] { WebRequest request(url); return TimeRequest(request); },
            [&] { return TimeCurl(url, "/dev/null"); }, {}, {} },
        // Into RAM on both sides: curl's file on tmpfs costs the kernel the
        // same fresh pages that the body in memory does.
        { "to memory (curl to a file in /dev/shm)",
            [&] { WebRequest request(url); return TimeRequest(request); },
            [&] { return TimeCurl(url, shmFile); }, {}, {} },
        { "to a file (curl to a file, synced)",
            [&] { WebRequest request(url); request.SetDownloadFile(file); return TimeRequest(request); },
            [&] { return TimeCurl(url, file, true); }, {}, {} },
        { "to a file (curl to a file, unsynced)",
            [&] { WebRequest request(url); request.SetDownloadFile(file); return TimeRequest(request); },
            [&] { return TimeCurl(url, file); }, {}, {} },
    };
    // One untimed round warms the server, the page cache and the worker.
    for (auto& contest : contests) {
        contest.ours();
        contest.curl();
    }
    // Alternating the two in every round spreads any drift in the machine's
    // load over both.
    for (int i = 0; i < repetitions; ++i) {
        for (auto& contest : contests) {
            contest.oursTimes.push_back(contest.ours());
            contest.curlTimes.push_back(contest.curl());
        }
    }
    std::printf("50 MB over loopback, median of %d\n", repetitions);
    for (auto& contest : contests) {
        double ours = Median(contest.oursTimes);
        double curl = Median(contest.curlTimes);
        std::printf("%-40s WebRequest %7.1f ms (%6.0f MB/s)   curl %7.1f ms (%6.0f MB/s)   ratio %.2f\n", contest.name,
            ours * 1000, kSize / ours / 1e6, curl * 1000, kSize / curl / 1e6, ours / curl);
    }
    std::remove(shmFile.c_str());
    pagelift::WebClient::ResetShared();
    return 0;
}
