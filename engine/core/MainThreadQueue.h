#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pagelift {

// Work that worker threads (HTTP, Socket.IO, encoders) hand back to the main
// thread. Any thread may post; the frame drains the queue once per frame, so
// every handler runs on the main thread, in the order it was posted.
class MainThreadQueue {
public:
    MainThreadQueue() = default;
    // Waits for the workers still running, so none posts into a queue that is gone.
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Post(std::function<void()> task);

    // Runs `work` on a worker thread of its own and posts the task it returns
    // (if any), so its result reaches the main thread at the next drain.
    // Nothing waits on the caller's side: dropping interest costs nothing.
    void RunOnWorker(std::function<std::function<void()>()> work);

    // Runs everything posted before the call; tasks posted while draining wait
    // for the next drain, so a handler that posts cannot starve the frame.
    // Returns how many tasks ran.
    std::size_t Drain();

    std::size_t Pending() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinFinishedWorkers();

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::mutex workersMutex_;
    std::vector<Worker> workers_;
};

} // namespace pagelift
