#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace pagelift {

// The app's one logging helper: "[class] function: message" at the level of
// the log type.
struct DebugUtils {
    enum class LogType { Normal = 0, Warning = 1, Error = 2 };

    // Any other log type value writes nothing.
    static void PrintLog(std::string_view className, std::string_view functionName, std::string_view message,
        LogType logType = LogType::Normal);

    // Any message that can be streamed, as its text.
    template <typename T>
    static void PrintLog(std::string_view className, std::string_view functionName, const T& message,
        LogType logType = LogType::Normal)
    {
        std::ostringstream text;
        text << message;
        PrintLog(className, functionName, std::string_view(text.str()), logType);
    }
};

} // namespace pagelift
