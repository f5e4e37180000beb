#include "engine/core/MainThreadQueue.h"

#include "engine/core/Log.h"

#include <exception>

namespace pagelift {

void MainThreadQueue::Post(std::function<void()> task)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t MainThreadQueue::Drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error("MainThreadQueue", std::string("a posted task threw: ") + e.what());
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

} // namespace pagelift
