#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace pagelift {

class MainThreadQueue;

enum class LogLevel { Info, Warning, Error };

// One line of the log as listeners see it, stamped when it was written.
struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::chrono::system_clock::time_point time;
};

// The one log of the process. Any thread may write. Every line goes to a
// single pluggable sink (stderr by default, a capture in tests), on the
// writing thread; listeners (an on-screen console) get each line on their
// own thread instead, through that thread's queue.
//
// Nothing here deadlocks on a sink or listener that logs: a line the sink
// writes from inside itself goes to stderr alone, and a line a listener writes
// reaches the sink but not the listeners again, so neither can recurse.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;
    using Listener = std::function<void(const LogEntry&)>;

    static void Write(LogLevel level, std::string_view line);

    // Writes "[tag] message", the form every engine module uses.
    static void Tagged(LogLevel level, std::string_view tag, std::string_view message);

    static void Info(std::string_view tag, std::string_view message) { Tagged(LogLevel::Info, tag, message); }
    static void Warning(std::string_view tag, std::string_view message) { Tagged(LogLevel::Warning, tag, message); }
    static void Error(std::string_view tag, std::string_view message) { Tagged(LogLevel::Error, tag, message); }

    // Replaces the sink; an empty function restores the stderr sink. Waits
    // for lines being written to the old sink on other threads.
    static void SetSink(Sink sink);

    // Adds a listener for the calling thread, the one that drains `queue`
    // (the main thread and the engine's queue): lines written on this thread
    // reach it at once, lines written elsewhere when the queue is next
    // drained. The queue must outlive the listener. Returns its id.
    static int AddListener(MainThreadQueue& queue, Listener listener);
    // Call on the listener's own thread; lines still in its queue are dropped.
    static void RemoveListener(int id);
};

} // namespace pagelift
