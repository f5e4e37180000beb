/*
 * Spawns a child with its stdout tied to a pipe, waits for lines from it and ends it. The
 * constructor leaves the pipe's read end in stdout_ and the child's id in pid_; once pid_ is -1,
 * Stop and Signal do nothing. WaitForLine moves bytes from the pipe into buffered_, so half a
 * line, or lines after a match, stay there for the next call.
 */
#include "tests/support/NodeProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pagelift::test {

NodeProcess::NodeProcess(const std::string& script, const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not inherit O_CLOEXEC, so the child keeps stdout while both
    // original pipe ends close on exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

    std::vector<std::string> argvStrings { PAGELIFT_NODE_EXECUTABLE, script };
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, read would never report end of file after the child
    // exits.
    close(pipeFds[1]);
    stdout_ = pipeFds[0];
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + script);
    }
}

NodeProcess::~NodeProcess()
{
    Stop();
    if (stdout_ >= 0)
        close(stdout_);
}

std::string NodeProcess::WaitForLine(const std::string& fragment, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (auto end = buffered_.find('\n'); end != std::string::npos; end = buffered_.find('\n')) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            if (line.find(fragment) != std::string::npos)
                return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("timed out waiting for \"" + fragment + "\"");
        pollfd fd { stdout_, POLLIN, 0 };
        // A poll that times out or is interrupted goes back to the deadline check, which decides
        // whether to throw.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        ssize_t n = read(stdout_, chunk, sizeof chunk);
        if (n <= 0)
            throw std::runtime_error("child exited before printing \"" + fragment + "\"");
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

void NodeProcess::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

void NodeProcess::Stop()
{
    if (pid_ <= 0)
        return;
    // A child frozen by SIGSTOP would not act on SIGTERM until it is continued.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    // 50 tries, 20 ms apart, give the child about one second before SIGKILL.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        usleep(20'000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace pagelift::test
