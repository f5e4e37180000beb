/*
 * Runs posted functions one at a time on a single thread, taking each from the queue under the
 * mutex but calling it with the mutex released, so Post does not wait for an encoding.
 */
#include "src/scan/EncodeWorker.h"

#include "engine/core/Log.h"

#include <exception>
#include <string>

namespace pagelift {

EncodeWorker& EncodeWorker::Shared()
{
    static EncodeWorker worker;
    return worker;
}

EncodeWorker::EncodeWorker()
    : thread_([this] { Run(); })
{
}

EncodeWorker::~EncodeWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        work_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void EncodeWorker::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void EncodeWorker::Run()
{
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            if (stopping_)
                return;
            next = std::move(work_.front());
            work_.pop_front();
        }
        // An exception that left the thread function would terminate the process.
        try {
            next();
        } catch (const std::exception& e) {
            Log::Error("EncodeWorker", std::string("an encoding threw: ") + e.what());
        }
    }
}

} // namespace pagelift
