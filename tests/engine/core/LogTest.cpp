/*
 * Checks how log lines reach the sink and the listeners across threads. The sink gets a line on
 * the thread that logs it. A listener is tied to a queue: lines from the test's own thread arrive
 * at once, while a worker's are posted and wait for Drain. The tests also remove listeners with
 * lines pending and log from inside the callbacks.
 */
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pagelift {

namespace {

// Listens for the whole test and stops before the queue goes.
class Listening {
public:
    Listening(MainThreadQueue& queue, Log::Listener listener)
        : id(Log::AddListener(queue, std::move(listener)))
    {
    }
    ~Listening() { Log::RemoveListener(id); }
    // A copy would remove the same id a second time.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    const int id;
};

} // namespace

TEST(Log, ListenerGetsItsOwnThreadsLinesAtOnceAndAWorkersThroughTheQueueInOrder)
{
    test::LogCapture sink;
    MainThreadQueue queue;
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    Listening listening(queue, [&](const LogEntry& entry) {
        heard.push_back(entry.text);
        threads.push_back(std::this_thread::get_id());
    });

    Log::Warning("Main", "here");
    EXPECT_EQ(heard, std::vector<std::string> { "[Main] here" });

    std::thread worker([] {
        Log::Info("Worker", "one");
        Log::Error("Worker", "two");
    });
    // Joining first means both lines are already posted when the size is checked.
    worker.join();
    EXPECT_EQ(heard.size(), 1u) << "a worker's lines wait for the drain";
    EXPECT_TRUE(sink.Contains("[Worker] two")) << "the sink gets them on the worker at once";

    queue.Drain();
    EXPECT_EQ(heard, (std::vector<std::string> { "[Main] here", "[Worker] one", "[Worker] two" }));
    for (const std::thread::id thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(Log, LinesStillQueuedForARemovedListenerAreDropped)
{
    MainThreadQueue queue;
    int heard = 0;
    const int id = Log::AddListener(queue, [&](const LogEntry&) { ++heard; });
    std::thread worker([] { Log::Info("Worker", "late"); });
    worker.join();
    // The line is already in the queue, so removal has to hold for posted lines too.
    Log::RemoveListener(id);
    queue.Drain();
    EXPECT_EQ(heard, 0);
}

TEST(Log, SinkAndListenersThatLogDoNotDeadlockOrRecurse)
{
    MainThreadQueue queue;
    std::vector<std::string> sunk;
    Log::SetSink([&](LogLevel, std::string_view line) {
        sunk.emplace_back(line);
        // Written from inside the sink: goes to stderr, not back in here.
        Log::Info("Sink", "echo");
    });
    std::vector<std::string> heard;
    Listening listening(queue, [&](const LogEntry& entry) {
        heard.push_back(entry.text);
        Log::Info("Console", "heard a line");
    });
    int selfRemoved = 0;
    // Captured by reference, because the id is known only once AddListener has returned.
    int removableId = 0;
    removableId = Log::AddListener(queue, [&](const LogEntry&) {
        ++selfRemoved;
        Log::RemoveListener(removableId);
    });

    Log::Info("App", "one");
    std::thread worker([] { Log::Info("Worker", "two"); });
    worker.join();
    queue.Drain();
    // The sink refers to `sunk`, a local, so it is replaced before that goes.
    Log::SetSink({});

    EXPECT_EQ(heard, (std::vector<std::string> { "[App] one", "[Worker] two" }))
        << "a listener's own line does not come round again";
    // Both lines are followed by the listener's own, while the sink's echo is absent because the
    // sink is not re-entered.
    EXPECT_EQ(sunk, (std::vector<std::string> { "[App] one", "[Console] heard a line", "[Worker] two",
                        "[Console] heard a line" }));
    EXPECT_EQ(selfRemoved, 1);
}

} // namespace pagelift
