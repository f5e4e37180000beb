#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pagelift {

enum class LogLevel { Info, Warning, Error };

// The one log of the process. Any thread may write; lines go to a single
// pluggable sink (stderr by default, a capture in tests).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    static void Write(LogLevel level, std::string_view line);

    // Writes "[tag] message", the form every engine module uses.
    static void Tagged(LogLevel level, std::string_view tag, std::string_view message);

    static void Info(std::string_view tag, std::string_view message) { Tagged(LogLevel::Info, tag, message); }
    static void Warning(std::string_view tag, std::string_view message) { Tagged(LogLevel::Warning, tag, message); }
    static void Error(std::string_view tag, std::string_view message) { Tagged(LogLevel::Error, tag, message); }

    // Replaces the sink; an empty function restores the stderr sink.
    static void SetSink(Sink sink);
};

} // namespace pagelift
