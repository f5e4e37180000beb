/*
 * Starts real shell scripts as child processes and checks how arguments, working folder, streams
 * and exit codes pass between them and the caller. Scripts are written into a temporary folder, so
 * what a script leaves behind can be looked for there. The last test only matches device
 * fingerprint strings.
 */
#include "src/plugin/ProcessExtension.h"
#include "src/plugin/Utils.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace pagelift::plugin {
namespace {

namespace fs = std::filesystem;

// Writes the body as an executable tool.sh, so a second call for the same folder replaces the
// first script.
fs::path Script(const fs::path& folder, const std::string& body)
{
    const fs::path script = folder / "tool.sh";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the script is started.
    std::ofstream(script) << "#!/bin/sh\n" << body;
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

TEST(ProcessExtensionTest, RunsWithoutAShellInItsFolderAndReadsBothStreams)
{
    pagelift::test::TempDir dir;
    // The script prints its folder and one line per argument, then blocks until a line arrives on
    // its input. The exit code 3 therefore also shows that WriteInput reached it.
    const fs::path script = Script(dir.Path(), "pwd; for a in \"$@\"; do echo \"<$a>\"; done; read line; echo \"in:$line\" >&2; exit 3\n");
    pagelift::test::LogCapture log;
    // Shell syntax in an argument is passed as it is, never run.
    auto process = ProcessExtension::RunCMD(script, { "two words", "$(touch hacked)", ";ls" });
    ASSERT_TRUE(process);
    EXPECT_TRUE(log.Contains(script.string() + ": two words $(touch hacked) ;ls"));
    EXPECT_TRUE(process->WriteInput("hello\n"));
    EXPECT_EQ(process->WaitForExit(), 3);
    // The readers may still be draining the pipes for a moment.
    std::string output;
    std::string error;
    // Gives up after 200 rounds of 5 ms, about a second. Text is appended each round, so a take
    // must hand over only what is new.
    for (int i = 0; i < 200 && (output.find(";ls") == std::string::npos || error.empty()); ++i) {
        output += process->TakeOutput();
        error += process->TakeError();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The folder is resolved first because the path that pwd prints may have its links resolved.
    EXPECT_EQ(output, fs::canonical(dir.Path()).string() + "\n<two words>\n<$(touch hacked)>\n<;ls>\n");
    EXPECT_EQ(error, "in:hello\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "hacked"));
}

TEST(ProcessExtensionTest, FailuresToStartAndWritesToAClosedInput)
{
    pagelift::test::TempDir dir;
    pagelift::test::LogCapture log;
    EXPECT_FALSE(ProcessExtension::RunCMD(dir.Path() / "missing", {}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // The script closes its own input but lives on for a moment, and the pause below gives it time
    // to get there.
    auto quitter = ProcessExtension::RunCMD(Script(dir.Path(), "exec 0<&-; sleep 0.1\n"), {});
    ASSERT_TRUE(quitter);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One mebibyte is more than a Linux pipe holds by default, so the write cannot pass by merely
    // filling the buffer.
    EXPECT_FALSE(quitter->WriteInput(std::string(1 << 20, 'x'))) << "no SIGPIPE, just a failed write";

    auto sleeper = ProcessExtension::RunCMD(Script(dir.Path(), "sleep 30\n"), {});
    ASSERT_TRUE(sleeper);
    EXPECT_FALSE(sleeper->ExitCode());
    sleeper.reset(); // killed, not waited for 30 seconds
}

TEST(ProcessExtensionTest, EmulatorFingerprints)
{
    EXPECT_TRUE(Utils::IsEmulatorFingerprint("google/sdk_gphone_x86/generic_x86:11/RSR1"));
    EXPECT_FALSE(Utils::IsEmulatorFingerprint("samsung/a52qnsxx/a52q:13/TP1A"));
    EXPECT_FALSE(Utils::IsEmulator()) << "desktop has no build fingerprint";
}

} // namespace
} // namespace pagelift::plugin
