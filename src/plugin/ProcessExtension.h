#pragma once

#include "src/plugin/RunningProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pagelift::plugin {

class ProcessExtension {
public:
    static constexpr std::string_view TAG = "ProcessExtension";

    // Logs "<program>: <arguments>" and starts the program (see
    // RunningProcess); none, with a log line, when it cannot be started.
    static std::unique_ptr<RunningProcess> RunCMD(const std::filesystem::path& exePath, const std::vector<std::string>& arguments);
};

} // namespace pagelift::plugin
