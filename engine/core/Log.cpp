#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace pagelift {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink()
{
    static Log::Sink sink;
    return sink;
}

void WriteToStderr(LogLevel level, std::string_view line)
{
    const char* prefix = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "I ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

} // namespace

void Log::Write(LogLevel level, std::string_view line)
{
    std::lock_guard lock(SinkMutex());
    if (CurrentSink())
        CurrentSink()(level, line);
    else
        WriteToStderr(level, line);
}

void Log::Tagged(LogLevel level, std::string_view tag, std::string_view message)
{
    std::string line;
    line.reserve(tag.size() + message.size() + 3);
    line.append("[").append(tag).append("] ").append(message);
    Write(level, line);
}

void Log::SetSink(Sink sink)
{
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

} // namespace pagelift
