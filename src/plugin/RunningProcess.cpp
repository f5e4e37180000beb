/*
 * Starts a program with fork and exec, feeds its input through a pipe and gathers its output and
 * error on two threads. Start opens the pipes, waits until the child has either become the program
 * or reported an error, and hands the parent's ends to the constructor. The ReadInto threads
 * append to texts that TakeOutput and TakeError empty under the same mutex. ExitCode and
 * WaitForExit share `exitCode_` under another mutex, so the child is reaped once.
 */
#include "src/plugin/RunningProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagelift::plugin {

namespace {

// An end of -1 is closed or was not opened. There is no destructor, which lets Start pass single
// ends on; whatever stays behind must be closed by hand.
struct Pipe {
    int read = -1;
    int write = -1;

    // Both ends close on exec; the child's dup2 copies do not.
    bool Open()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void Close()
    {
        if (read >= 0)
            close(read);
        if (write >= 0)
            close(write);
        read = write = -1;
    }
};

// Runs between fork and exec: async-signal-safe calls only.
[[noreturn]] void BecomeProgram(const char* path, char* const* argv, const char* folder, Pipe (&pipes)[3], int failure)
{
    dup2(pipes[0].read, STDIN_FILENO);
    dup2(pipes[1].write, STDOUT_FILENO);
    dup2(pipes[2].write, STDERR_FILENO);
    if (folder && chdir(folder) != 0) {
        // Saved at once, because write can change errno.
        const int code = errno;
        static_cast<void>(write(failure, &code, sizeof code));
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    execv(path, argv);
    const int code = errno;
    static_cast<void>(write(failure, &code, sizeof code));
    _exit(127);
}

} // namespace

std::unique_ptr<RunningProcess> RunningProcess::Start(const std::filesystem::path& program,
    const std::vector<std::string>& arguments, std::string* error)
{
    // Made absolute before the fork, since the child changes folder before execv and a relative
    // path would then be looked up from there.
    const std::filesystem::path absolute = std::filesystem::absolute(program);
    const std::string path = absolute.string();
    const std::string folder = absolute.parent_path().string();
    std::vector<std::string> words { path };
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Holds pointers into `words`, which must not change from here on. The array is built before
    // the fork because allocating in the child is not async-signal-safe.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Pipe pipes[3];
    Pipe failure;
    // Usable at every stage: Close skips ends that are -1. Callers build `why` first, so errno is
    // read before the closing can change it.
    const auto fail = [&](std::string why) {
        for (Pipe& p : pipes)
            p.Close();
        failure.Close();
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (!pipes[0].Open() || !pipes[1].Open() || !pipes[2].Open() || !failure.Open())
        return fail(std::string("no pipes: ") + std::strerror(errno));

    const pid_t pid = fork();
    if (pid < 0)
        return fail(std::string("fork failed: ") + std::strerror(errno));
    if (pid == 0)
        BecomeProgram(path.c_str(), argv.data(), folder.c_str(), pipes, failure.write);

    // With this copy left open, the read below would not see end of file after a successful exec
    // and would block. The -1 keeps Close from closing the descriptor twice.
    close(failure.write);
    failure.write = -1;
    int code = 0;
    // The failure pipe closes on a successful exec and carries errno otherwise.
    const ssize_t got = read(failure.read, &code, sizeof code);
    if (got == sizeof code) {
        // The child is exiting with 127; waiting for it leaves no zombie.
        waitpid(pid, nullptr, 0);
        return fail("cannot start " + path + ": " + std::strerror(code));
    }
    failure.Close();
    // The parent drops the child's ends. Otherwise its own write ends would keep the reader
    // threads from reaching end of file, and its read end would hide that the program closed its
    // input.
    close(pipes[0].read);
    close(pipes[1].write);
    close(pipes[2].write);
    return std::unique_ptr<RunningProcess>(new RunningProcess(pid, pipes[0].write, pipes[1].read, pipes[2].read));
}

RunningProcess::RunningProcess(int pid, int input, int output, int error)
    : pid_(pid)
    , input_(input)
{
    output_.reader = std::thread(ReadInto, output, std::ref(output_));
    error_.reader = std::thread(ReadInto, error, std::ref(error_));
}

// The order matters: the process is ended and reaped first, since the readers finish only at end
// of file and the joins wait for them.
RunningProcess::~RunningProcess()
{
    CloseInput();
    if (!ExitCode()) {
        kill(pid_, SIGKILL);
        WaitForExit();
    }
    output_.reader.join();
    error_.reader.join();
}

// Owns `fd` and closes it at the end. The lock covers only the append, not the blocking read, so
// taking the text does not wait for the program to write.
void RunningProcess::ReadInto(int fd, Stream& stream)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        std::lock_guard lock(stream.mutex);
        stream.text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
}

bool RunningProcess::WriteInput(std::string_view text)
{
    if (input_ < 0)
        return false;
    // A program that closed its input must not take the app down with
    // SIGPIPE: hold the signal back on this thread and drop it.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool ok = true;
    // A pipe may accept only part of the text, so the rest is offered again. On false, some of it
    // may already have been sent.
    while (ok && !text.empty()) {
        const ssize_t put = write(input_, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        if (ok)
            text.remove_prefix(static_cast<std::size_t>(put));
    }
    // A zero timeout only polls. The pending SIGPIPE has to be taken before the old mask returns,
    // or it could be delivered at that moment.
    const timespec now {};
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) { }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// The program then sees the end of its input. Safe to repeat, as -1 marks the input closed.
void RunningProcess::CloseInput()
{
    if (input_ >= 0)
        close(input_);
    input_ = -1;
}

std::string RunningProcess::TakeOutput()
{
    std::lock_guard lock(output_.mutex);
    return std::exchange(output_.text, {});
}

std::string RunningProcess::TakeError()
{
    std::lock_guard lock(error_.mutex);
    return std::exchange(error_.text, {});
}

// Called with `exitMutex_` held. An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
void RunningProcess::Reap(int status)
{
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> RunningProcess::ExitCode()
{
    std::lock_guard lock(exitMutex_);
    int status = 0;
    // While the program runs, WNOHANG makes waitpid return 0 and the result stays empty. Once a
    // code is stored waitpid is not called again, as the system may reuse the id.
    if (!exitCode_ && waitpid(pid_, &status, WNOHANG) == pid_)
        Reap(status);
    return exitCode_;
}

// Holds the lock for the whole wait, so ExitCode on another thread returns only after the program
// has ended.
int RunningProcess::WaitForExit()
{
    std::lock_guard lock(exitMutex_);
    int status = 0;
    while (!exitCode_) {
        const pid_t done = waitpid(pid_, &status, 0);
        // An error other than an interrupted call, such as ECHILD, is stored as -1; otherwise the
        // loop would not end.
        if (done == pid_)
            Reap(status);
        else if (done < 0 && errno != EINTR)
            exitCode_ = -1;
    }
    return *exitCode_;
}

} // namespace pagelift::plugin
