/*
 * Collects log lines through a sink that points at this object, and answers questions about them
 * under one mutex, so lines may arrive from other threads meanwhile.
 */
#include "tests/support/LogCapture.h"

#include <algorithm>

namespace pagelift::test {

LogCapture::LogCapture()
{
    Log::SetSink([this](LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(line)});
    });
}

LogCapture::~LogCapture()
{
    Log::SetSink({});
}

std::vector<LogCapture::Line> LogCapture::Lines() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can walk it without the lock.
    return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
        [&](const Line& line) { return line.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const
{
    std::lock_guard lock(mutex_);
    // Counts this exact level, not the more severe ones as well.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
        [&](const Line& line) { return line.level == level; }));
}

void LogCapture::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace pagelift::test
