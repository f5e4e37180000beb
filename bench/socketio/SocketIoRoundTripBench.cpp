// Round trips through a real socket.io server on loopback (emit, server echo,
// handler), for our client and for the reference Node client against the same
// server in the same run. Prints events per second and the median latency of
// sequential round trips, then the rate of a burst.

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

} // namespace

int main(int argc, char** argv)
{
    int count = argc > 1 ? std::stoi(argv[1]) : 10000;
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    test::NodeProcess server(PAGELIFT_SOCKETIO_TEST_SERVER, {});
    std::string line = server.WaitForLine("listening on ");
    std::string url = "http://127.0.0.1:" + line.substr(line.rfind(' ') + 1) + "/socket.io/";

    // Rounds alternate between the two clients so that the load of a busy
    // machine falls on both alike; the medians of the rounds are reported.
    std::vector<double> oursRate, oursMedian, oursBurst, theirsRate, theirsMedian, theirsBurst;
    Bench bench(url);
    bench.Sequential(500);
    for (int round = 0; round < kRounds; ++round) {
        Figures ours = bench.Sequential(count);
        oursRate.push_back(ours.rate);
        oursMedian.push_back(ours.medianUs);
        oursBurst.push_back(bench.Burst(count));

        test::NodeProcess reference(PAGELIFT_SOCKETIO_REFERENCE_CLIENT, { url, std::to_string(count) });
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
    Figures ours { Median(oursRate), Median(oursMedian) };
    Figures theirs { Median(theirsRate), Median(theirsMedian) };
    double ourBurst = Median(oursBurst);
    double theirBurst = Median(theirsBurst);

    std::printf("%d round trips over WebSocket on loopback (emit, server echo, handler), median of %d rounds\n", count, kRounds);
    std::printf("%-22s %14s %14s %14s\n", "", "sequential/s", "median us", "burst/s");
    std::printf("%-22s %14.0f %14.1f %14.0f\n", "pagelift SocketIoClient", ours.rate, ours.medianUs, ourBurst);
    std::printf("%-22s %14.0f %14.1f %14.0f\n", "socket.io-client (Node)", theirs.rate, theirs.medianUs, theirBurst);
    std::printf("ratio (ours / reference): sequential %.2f, burst %.2f\n", ours.rate / theirs.rate, ourBurst / theirBurst);
    return 0;
}
