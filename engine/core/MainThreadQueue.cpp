/*
 * Collects tasks under one mutex for a single thread to run, and tracks worker threads under
 * another. A worker posts the task its work returned, then raises its done flag. Finished threads
 * are joined when the next worker starts, and the remaining ones in the destructor.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/core/Log.h"

#include <exception>

namespace pagelift {

MainThreadQueue::~MainThreadQueue()
{
    std::vector<Worker> running;
    {
        std::lock_guard lock(workersMutex_);
        running.swap(workers_);
    }
    for (Worker& worker : running)
        worker.thread.join();
}

void MainThreadQueue::RunOnWorker(std::function<std::function<void()>()> work)
{
    JoinFinishedWorkers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, work = std::move(work), done] {
        try {
            if (std::function<void()> task = work())
                Post(std::move(task));
        } catch (const std::exception& e) {
            Log::Error("MainThreadQueue", std::string("a worker threw: ") + e.what());
        }
        // Set last, after any post, so JoinFinishedWorkers joins only threads with nothing left to
        // do and holds its lock briefly.
        done->store(true);
    });
    std::lock_guard lock(workersMutex_);
    workers_.push_back(Worker { std::move(thread), std::move(done) });
}

void MainThreadQueue::JoinFinishedWorkers()
{
    std::lock_guard lock(workersMutex_);
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.done->load())
            return false;
        worker.thread.join();
        return true;
    });
}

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
        // Swapping the list out lets tasks run without the mutex, so a task may call Post without
        // deadlocking.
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
