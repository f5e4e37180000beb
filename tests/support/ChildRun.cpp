/*
 * Starts the running test binary again through posix_spawn, with its own filter, environment and
 * redirected output. The call does not wait, so the caller has to reap the child.
 */
#include "tests/support/ChildRun.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace pagelift::test {

pid_t StartThisTestAsChild(const std::string& gtestFilter, const std::vector<std::string>& extraEnv, bool quiet)
{
    // envp points into these strings, so the copy must stay unchanged until the spawn returns.
    std::vector<std::string> env = extraEnv;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    // A name that is also inherited is passed twice, the inherited entry first.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + gtestFilter;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = { self.data(), filter.data(), disabled.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number and may leave pid unspecified on failure.
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace pagelift::test
