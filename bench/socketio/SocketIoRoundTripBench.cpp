// Round trips through a real socket.io server on loopback (emit, server echo,
// handler), for our client and for the reference Node client of the server's
// generation against the same server in the same run: a socket.io 4 server,
// then a 2.x one (Engine.IO revision 3). Prints events per second and the
// median latency of sequential round trips, then the rate of a burst.

#include "tests/support/NodeProcess.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/SocketIoClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace pagelift;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kPayload
    = R"({"base64":"http://127.0.0.1/uploads/texture.jpg","fileName":"Fish","DeviceId":"d-1","DeviceName":"Tablet 1","roomName":"pack-1"})";

constexpr int kRounds = 3;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double rate = 0;
    double medianUs = 0;
};

class Bench {
public:
    explicit Bench(const std::string& url)
        : client_(url, queue_)
    {
        client_.OnConnect([this] { connected_ = true; });
        client_.On("echo", [this](const SocketIoArgs&) { ++received_; });
        client_.Open();
        Spin([&] { return connected_ && client_.OnWebSocket(); });
    }

    Figures Sequential(int count)
    {
        std::vector<double> latencies;
        latencies.reserve(static_cast<std::size_t>(count));
        auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            long long target = received_ + 1;
            auto at = Clock::now();
            client_.Emit("echo", { kPayload });
            Spin([&] { return received_ >= target; });
            latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - at).count());
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::nth_element(latencies.begin(), latencies.begin() + count / 2, latencies.end());
        return { count / seconds, latencies[static_cast<std::size_t>(count / 2)] };
    }

    double Burst(int count)
    {
        long long target = received_ + count;
        auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            client_.Emit("echo", { kPayload });
        Spin([&] { return received_ >= target; });
        return count / std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    // The main thread drains as fast as it can: the figure is the client's,
    // not a frame rate's.
    template <typename Done>
    void Spin(Done done)
    {
        while (!done()) {
            if (queue_.Drain() == 0)
                std::this_thread::yield();
        }
    }

    MainThreadQueue queue_;
    SocketIoClient client_;
    bool connected_ = false;
    long long received_ = 0;
};

struct Row {
    Figures ours;
    Figures theirs;
    double ourBurst = 0;
    double theirBurst = 0;
};

// Rounds alternate between the two clients so that the load of a busy
// machine falls on both alike; the medians of the rounds are reported.
Row Measure(const std::vector<std::string>& serverArgs, const std::vector<std::string>& referenceArgs, int count)
{
    test::NodeProcess server(PAGELIFT_SOCKETIO_TEST_SERVER, serverArgs);
    std::string line = server.WaitForLine("listening on ");
    std::string url = "http://127.0.0.1:" + line.substr(line.rfind(' ') + 1) + "/socket.io/";

    std::vector<double> oursRate, oursMedian, oursBurst, theirsRate, theirsMedian, theirsBurst;
    Bench bench(url);
    bench.Sequential(500);
    for (int round = 0; round < kRounds; ++round) {
        Figures ours = bench.Sequential(count);
        oursRate.push_back(ours.rate);
        oursMedian.push_back(ours.medianUs);
        oursBurst.push_back(bench.Burst(count));

        std::vector<std::string> args { url, std::to_string(count) };
        args.insert(args.end(), referenceArgs.begin(), referenceArgs.end());
        test::NodeProcess reference(PAGELIFT_SOCKETIO_REFERENCE_CLIENT, args);
        std::string sequential = reference.WaitForLine("sequential ", std::chrono::minutes(5));
        std::string burst = reference.WaitForLine("burst ", std::chrono::minutes(5));
        Figures theirs;
        double theirBurst = 0;
        std::sscanf(sequential.c_str(), "sequential %lf %lf", &theirs.rate, &theirs.medianUs);
        std::sscanf(burst.c_str(), "burst %lf", &theirBurst);
        theirsRate.push_back(theirs.rate);
        theirsMedian.push_back(theirs.medianUs);
        theirsBurst.push_back(theirBurst);
    }
    return { { Median(oursRate), Median(oursMedian) }, { Median(theirsRate), Median(theirsMedian) }, Median(oursBurst), Median(theirsBurst) };
}

void Print(const char* server, const char* reference, const Row& row)
{
    std::printf("%-28s %14.0f %14.1f %14.0f\n", (std::string("pagelift, ") + server).c_str(), row.ours.rate, row.ours.medianUs, row.ourBurst);
    std::printf("%-28s %14.0f %14.1f %14.0f\n", reference, row.theirs.rate, row.theirs.medianUs, row.theirBurst);
    std::printf("%-28s %14.2f %14.2f %14.2f\n", "ratio (reference / ours: us)", row.ours.rate / row.theirs.rate,
        row.theirs.medianUs / row.ours.medianUs, row.ourBurst / row.theirBurst);
}

} // namespace

int main(int argc, char** argv)
{
    int count = argc > 1 ? std::stoi(argv[1]) : 10000;
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    Row current = Measure({}, {}, count);
    Row older = Measure({ "--v2" }, { "--v2" }, count);

    std::printf("%d round trips over WebSocket on loopback (emit, server echo, handler), median of %d rounds\n", count, kRounds);
    std::printf("ratios above 1 favour pagelift (latency: the reference's median over ours)\n");
    std::printf("%-28s %14s %14s %14s\n", "", "sequential/s", "median us", "burst/s");
    Print("socket.io 4", "socket.io-client 4 (Node)", current);
    Print("socket.io 2.x", "socket.io-client 2.x (Node)", older);
    return 0;
}
