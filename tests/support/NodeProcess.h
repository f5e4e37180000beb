#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pagelift::test {

// A Node.js script run as a child process for the length of a test: the
// devserver, a bare socket.io server, a reference client. The child's stdout
// is read line by line; stderr goes to the test's stderr. The child is
// stopped (SIGTERM, then SIGKILL) when the object goes away, even when the
// test fails.
class NodeProcess {
public:
    NodeProcess(const std::string& script, const std::vector<std::string>& args);
    ~NodeProcess();
    NodeProcess(const NodeProcess&) = delete;
    NodeProcess& operator=(const NodeProcess&) = delete;

    // Reads stdout until a line contains `fragment` and returns that line;
    // throws when the child exits or the time runs out first.
    std::string WaitForLine(const std::string& fragment, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    void Stop();
    // Sends a signal without waiting (SIGSTOP freezes a server, for time-outs).
    void Signal(int signal);
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string buffered_;
};

} // namespace pagelift::test
