#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pagelift {

// The one thread on which captures and samples are encoded, kept for the
// whole run and fed in order. Starting a thread for each encoding cost about
// as much again as the encoding itself (a fresh stack and allocator arena
// every time, touched page by page).
class EncodeWorker {
public:
    static EncodeWorker& Shared();

    // Work still queued when the process ends is dropped; the thread finishes
    // what it is doing and is joined.
    ~EncodeWorker();
    EncodeWorker(const EncodeWorker&) = delete;
    EncodeWorker& operator=(const EncodeWorker&) = delete;

    // Runs `work` on the worker after everything posted before it.
    void Post(std::function<void()> work);

private:
    EncodeWorker();
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace pagelift
