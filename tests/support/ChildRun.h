#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pagelift::test {

// Runs this test program again as a child process, for tests that must kill
// what they test outright: only the tests that `gtestFilter` names (disabled
// ones included), with `extraEnv` ("NAME=value") added to the environment
// and its standard output (and, with `quiet`, its standard error) thrown away.
// Returns the child's pid, or -1 when it could not be started.
pid_t StartThisTestAsChild(const std::string& gtestFilter, const std::vector<std::string>& extraEnv, bool quiet = false);

} // namespace pagelift::test
