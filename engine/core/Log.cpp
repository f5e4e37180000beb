/*
 * Sends each line first to the sink, on the writing thread and under the sink mutex, and then to
 * the listeners. A listener registered on the writing thread is called directly, and the others
 * get a task posted to their queue. Two thread-local flags, set while a sink or listener runs,
 * stop a line written from inside one from going round again.
 */
#include "engine/core/Log.h"

#include "engine/core/MainThreadQueue.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pagelift {

namespace {

struct ListenerEntry {
    int id = 0;
    std::thread::id thread;
    MainThreadQueue* queue = nullptr;
    Log::Listener call;
    // Cleared on removal, so that a delivery already holding this entry skips the call.
    std::atomic<bool> active { true };
};

struct LogState {
    // Recursive so that a sink may replace the sink from inside itself.
    std::recursive_mutex sinkMutex;
    std::shared_ptr<const Log::Sink> sink;
    std::mutex listenerMutex;
    std::vector<std::shared_ptr<ListenerEntry>> listeners;
    // Mirrors the size of the list so that Write can skip the listener mutex and the copy of the
    // line when nobody listens.
    std::atomic<std::size_t> listenerCount { 0 };
    int nextListenerId = 1;
};

// Never destroyed: a worker thread may still write while the process exits.
LogState& State()
{
    static LogState* state = new LogState;
    return *state;
}

thread_local bool insideSink = false;
thread_local bool insideListener = false;

class Flag {
public:
    explicit Flag(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~Flag() { flag_ = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& flag_;
};

void WriteToStderr(LogLevel level, std::string_view line)
{
    const char* prefix = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "I ";
    // The precision bounds the output because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

void WriteToSink(LogLevel level, std::string_view line)
{
    LogState& state = State();
    std::lock_guard lock(state.sinkMutex);
    const Flag inside(insideSink);
    // This copy keeps the running sink alive if it replaces itself through SetSink, which the
    // recursive mutex lets it do on this thread.
    const std::shared_ptr<const Log::Sink> sink = state.sink;
    if (sink)
        (*sink)(level, line);
    else
        WriteToStderr(level, line);
}

void Call(const ListenerEntry& listener, const LogEntry& entry)
{
    if (!listener.active)
        return;
    const Flag inside(insideListener);
    listener.call(entry);
}

void DeliverToListeners(LogEntry entry)
{
    LogState& state = State();
    std::vector<std::shared_ptr<ListenerEntry>> here;
    {
        std::lock_guard lock(state.listenerMutex);
        const std::thread::id thread = std::this_thread::get_id();
        for (const auto& listener : state.listeners) {
            if (listener->thread == thread) {
                here.push_back(listener);
                continue;
            }
            // Posted under the lock, so that once RemoveListener returns no
            // post reaches a queue that may be going away.
            listener->queue->Post([weak = std::weak_ptr(listener), entry] {
                // The weak pointer fails to lock once the listener is removed and its last owner
                // gone, which drops the queued line.
                if (const auto alive = weak.lock())
                    Call(*alive, entry);
            });
        }
    }
    // Called after the mutex is released, so a listener may add or remove listeners without
    // deadlocking.
    for (const auto& listener : here)
        Call(*listener, entry);
}

} // namespace

void Log::Write(LogLevel level, std::string_view line)
{
    if (insideSink) {
        WriteToStderr(level, line);
        return;
    }
    const auto time = std::chrono::system_clock::now();
    WriteToSink(level, line);
    if (State().listenerCount == 0 || insideListener)
        return;
    DeliverToListeners(LogEntry { level, std::string(line), time });
}

void Log::Tagged(LogLevel level, std::string_view tag, std::string_view message)
{
    std::string line;
    // The 3 covers the two brackets and the space: tag "Net" and message "up" need 3 + 2 + 3 = 8
    // characters for "[Net] up".
    line.reserve(tag.size() + message.size() + 3);
    line.append("[").append(tag).append("] ").append(message);
    Write(level, line);
}

void Log::SetSink(Sink sink)
{
    LogState& state = State();
    std::lock_guard lock(state.sinkMutex);
    // An empty function is stored as a null pointer, which WriteToSink takes to mean stderr.
    state.sink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

int Log::AddListener(MainThreadQueue& queue, Listener listener)
{
    LogState& state = State();
    auto entry = std::make_shared<ListenerEntry>();
    entry->thread = std::this_thread::get_id();
    entry->queue = &queue;
    entry->call = std::move(listener);
    std::lock_guard lock(state.listenerMutex);
    entry->id = state.nextListenerId++;
    state.listeners.push_back(entry);
    state.listenerCount = state.listeners.size();
    return entry->id;
}

void Log::RemoveListener(int id)
{
    LogState& state = State();
    std::lock_guard lock(state.listenerMutex);
    std::erase_if(state.listeners, [id](const auto& listener) {
        if (listener->id != id)
            return false;
        // Erasing alone is not enough, since DeliverToListeners may still hold a shared pointer to
        // the entry in its local list.
        listener->active = false;
        return true;
    });
    state.listenerCount = state.listeners.size();
}

} // namespace pagelift
