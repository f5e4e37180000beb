/*
 * Maps the log type to an engine log level, then builds the whole line in one string and writes it
 * with a single call.
 */
#include "src/shell/DebugUtils.h"

#include "engine/core/Log.h"

namespace pagelift {

void DebugUtils::PrintLog(std::string_view className, std::string_view functionName, std::string_view message,
    LogType logType)
{
    LogLevel level;
    switch (logType) {
    case LogType::Normal:
        level = LogLevel::Info;
        break;
    case LogType::Warning:
        level = LogLevel::Warning;
        break;
    case LogType::Error:
        level = LogLevel::Error;
        break;
    default:
        // Leaves before level, still unset for such a value, could be used.
        return;
    }
    std::string line;
    // The 5 counts the added characters: "[" is one, "] " two and ": " two.
    line.reserve(className.size() + functionName.size() + message.size() + 5);
    line.append("[").append(className).append("] ").append(functionName).append(": ").append(message);
    Log::Write(level, line);
}

} // namespace pagelift
