// Round trips through a real socket.io server on loopback (emit, server echo,
// handler), for our client and for the reference Node client of the server's
// generation against the same server in the same run: a socket.io 4 server,
// then a 2.x one (Engine.IO revision 3). Prints events per second and the
// median latency of sequential round trips, then the rate of a burst, and
// what our client's own thread costs in CPU while idle and per round trip
// when round trips are far apart (as in the app).
//
//   socketio_roundtrip_bench [count] [rounds]
//
// Like is compared with like: one server process per row serves both clients,
// both send the same payload, both warm up with 500 round trips before each
// measurement, the clients take turns going first, and the server keeps a CPU
// of its own while the clients share the others (the CPUs the benchmark was
// started on: `taskset -c 10-13 socketio_roundtrip_bench`).

#include "tests/support/NodeProcess.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/SocketIoClient.h"

#include <sched.h>
#include <sys/resource.h>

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

constexpr int kWarmUp = 500;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double rate = 0;
    double medianUs = 0;
    double burst = 0;
};

// The CPUs the benchmark may use, split so that the server has one to itself
// and the clients (ours and the reference, in turn) share the rest. Threads
// and child processes keep the set of the thread that made them.
struct CpuPlan {
    cpu_set_t server;
    cpu_set_t clients;
    std::string text;

    static CpuPlan FromAffinity()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        sched_getaffinity(0, sizeof all, &all);
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all))
                cpus.push_back(cpu);
        }
        CpuPlan plan { all, all, "unpinned: server and clients share CPUs" };
        if (cpus.size() < 2)
            return plan;
        CPU_ZERO(&plan.server);
        CPU_ZERO(&plan.clients);
        CPU_SET(cpus[0], &plan.server);
        plan.text = "server on CPU " + std::to_string(cpus[0]) + ", clients on CPUs";
        for (std::size_t i = 1; i < cpus.size(); ++i) {
            CPU_SET(cpus[i], &plan.clients);
            plan.text += " " + std::to_string(cpus[i]);
        }
        return plan;
    }

    static void Pin(const cpu_set_t& set) { sched_setaffinity(0, sizeof set, &set); }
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

    Figures Measure(int count)
    {
        Sequential(kWarmUp);
        Figures figures = Sequential(count);
        figures.burst = Burst(count);
        return figures;
    }

    // Microseconds of CPU that the client's network thread spends in `seconds`
    // of a connection with no traffic.
    double IdleCpuUs(double seconds)
    {
        double before = NetworkThreadCpuUs();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return NetworkThreadCpuUs() - before;
    }

    // Microseconds of CPU that the network thread spends per round trip when
    // round trips are `gap` apart, as a frame loop sends them.
    double SpacedRoundTripCpuUs(int count, std::chrono::milliseconds gap)
    {
        double before = NetworkThreadCpuUs();
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(gap);
            long long target = received_ + 1;
            client_.Emit("echo", { kPayload });
            Spin([&] { return received_ >= target; });
        }
        return (NetworkThreadCpuUs() - before) / count;
    }

private:
    // The process's CPU time less this (the main) thread's: the client's
    // network thread is the only other thread that works once connected.
    static double NetworkThreadCpuUs()
    {
        auto us = [](const rusage& usage) {
            return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
        };
        rusage process {}, thread {};
        getrusage(RUSAGE_SELF, &process);
        getrusage(RUSAGE_THREAD, &thread);
        return us(process) - us(thread);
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
        return { count / seconds, Median(std::move(latencies)) };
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

Figures MeasureReference(const std::string& url, int count, const std::vector<std::string>& referenceArgs)
{
    std::vector<std::string> args { url, std::to_string(count), std::to_string(kWarmUp), kPayload };
    args.insert(args.end(), referenceArgs.begin(), referenceArgs.end());
    test::NodeProcess reference(PAGELIFT_SOCKETIO_REFERENCE_CLIENT, args);
    std::string sequential = reference.WaitForLine("sequential ", std::chrono::minutes(5));
    std::string burst = reference.WaitForLine("burst ", std::chrono::minutes(5));
    Figures figures;
    std::sscanf(sequential.c_str(), "sequential %lf %lf", &figures.rate, &figures.medianUs);
    std::sscanf(burst.c_str(), "burst %lf", &figures.burst);
    return figures;
}

struct Row {
    Figures ours;
    Figures theirs;
    double idleCpuUsPerSecond = 0;
    double spacedCpuUs = 0;
};

Figures MedianOf(const std::vector<Figures>& rounds)
{
    auto of = [&](double Figures::* field) {
        std::vector<double> values;
        for (const Figures& round : rounds)
            values.push_back(round.*field);
        return Median(std::move(values));
    };
    return { of(&Figures::rate), of(&Figures::medianUs), of(&Figures::burst) };
}

// The clients take turns going first, so that neither always meets the
// server (or the machine) in the state the other left it in.
Row MeasureRow(const CpuPlan& cpus, const std::vector<std::string>& serverArgs, const std::vector<std::string>& referenceArgs,
    int count, int rounds)
{
    CpuPlan::Pin(cpus.server);
    std::vector<std::string> args { "--quiet" };
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    test::NodeProcess server(PAGELIFT_SOCKETIO_TEST_SERVER, args);
    CpuPlan::Pin(cpus.clients);
    std::string line = server.WaitForLine("listening on ");
    std::string url = "http://127.0.0.1:" + line.substr(line.rfind(' ') + 1) + "/socket.io/";

    Bench bench(url);
    std::vector<Figures> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ours.push_back(bench.Measure(count));
            theirs.push_back(MeasureReference(url, count, referenceArgs));
        } else {
            theirs.push_back(MeasureReference(url, count, referenceArgs));
            ours.push_back(bench.Measure(count));
        }
    }
    return { MedianOf(ours), MedianOf(theirs), bench.IdleCpuUs(2.0) / 2.0, bench.SpacedRoundTripCpuUs(100, std::chrono::milliseconds(10)) };
}

void Print(const char* server, const char* reference, const Row& row)
{
    std::printf("%-28s %14.0f %14.1f %14.0f\n", (std::string("pagelift, ") + server).c_str(), row.ours.rate, row.ours.medianUs, row.ours.burst);
    std::printf("%-28s %14.0f %14.1f %14.0f\n", reference, row.theirs.rate, row.theirs.medianUs, row.theirs.burst);
    std::printf("%-28s %14.2f %14.2f %14.2f\n", "ratio (reference / ours: us)", row.ours.rate / row.theirs.rate,
        row.theirs.medianUs / row.ours.medianUs, row.ours.burst / row.theirs.burst);
    std::printf("  our network thread: %.0f us CPU per second idle, %.0f us CPU per round trip 10 ms apart\n",
        row.idleCpuUsPerSecond, row.spacedCpuUs);
}

} // namespace

int main(int argc, char** argv)
{
    int count = argc > 1 ? std::stoi(argv[1]) : 10000;
    int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    CpuPlan cpus = CpuPlan::FromAffinity();
    Row current = MeasureRow(cpus, {}, {}, count, rounds);
    Row older = MeasureRow(cpus, { "--v2" }, { "--v2" }, count, rounds);

    std::printf("%d round trips over WebSocket on loopback (emit, server echo, handler), median of %d rounds\n", count, rounds);
    std::printf("same server and payload for both clients, %d warm-up round trips before each measurement,\n", kWarmUp);
    std::printf("order alternating per round; %s\n", cpus.text.c_str());
    std::printf("ratios above 1 favour pagelift (latency: the reference's median over ours)\n");
    std::printf("%-28s %14s %14s %14s\n", "", "sequential/s", "median us", "burst/s");
    Print("socket.io 4", "socket.io-client 4 (Node)", current);
    Print("socket.io 2.x", "socket.io-client 2.x (Node)", older);
    return 0;
}
