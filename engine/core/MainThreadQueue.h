#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace pagelift {

// Work that worker threads (HTTP, Socket.IO, encoders) hand back to the main
// thread. Any thread may post; the frame drains the queue once per frame, so
// every handler runs on the main thread, in the order it was posted.
class MainThreadQueue {
public:
    void Post(std::function<void()> task);

    // Runs everything posted before the call; tasks posted while draining wait
    // for the next drain, so a handler that posts cannot starve the frame.
    // Returns how many tasks ran.
    std::size_t Drain();

    std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

} // namespace pagelift
