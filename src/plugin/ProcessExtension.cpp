/*
 * Starts an external program, logging the command before the attempt and the error text if it
 * fails.
 */
#include "src/plugin/ProcessExtension.h"

#include "src/shell/DebugUtils.h"

namespace pagelift::plugin {

std::unique_ptr<RunningProcess> ProcessExtension::RunCMD(const std::filesystem::path& exePath, const std::vector<std::string>& arguments)
{
    // This text is only for the log; Start gets the arguments as a list, so the joining does not
    // affect them.
    std::string joined;
    for (const std::string& argument : arguments)
        joined += (joined.empty() ? "" : " ") + argument;
    DebugUtils::PrintLog(TAG, "RunCMD", exePath.string() + ": " + joined);
    std::string error;
    std::unique_ptr<RunningProcess> process = RunningProcess::Start(exePath, arguments, &error);
    if (!process)
        DebugUtils::PrintLog(TAG, "RunCMD", error, DebugUtils::LogType::Error);
    return process;
}

} // namespace pagelift::plugin
