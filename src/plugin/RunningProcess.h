#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pagelift::plugin {

// A program started without a shell, its arguments passed as they are, in
// its own folder, with standard input, output and error on pipes. Output
// and error are read by threads of their own, so nobody waits on them; take
// what has arrived at any time. A process still running when its object
// goes away is killed.
class RunningProcess {
public:
    // None, with the reason in `error`, when the program cannot be started.
    static std::unique_ptr<RunningProcess> Start(const std::filesystem::path& program,
        const std::vector<std::string>& arguments, std::string* error = nullptr);

    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    int Id() const { return pid_; }

    bool WriteInput(std::string_view text);
    void CloseInput();

    // What the program wrote since the last call.
    std::string TakeOutput();
    std::string TakeError();

    // The exit code once the program has ended (128 + signal when killed).
    std::optional<int> ExitCode();
    int WaitForExit();

private:
    RunningProcess(int pid, int input, int output, int error);
    void Reap(int status);

    struct Stream {
        std::mutex mutex;
        std::string text;
        std::thread reader;
    };
    static void ReadInto(int fd, Stream& stream);

    int pid_;
    int input_;
    Stream output_;
    Stream error_;
    std::mutex exitMutex_;
    std::optional<int> exitCode_;
};

} // namespace pagelift::plugin
