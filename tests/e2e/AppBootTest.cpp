/*
 * Runs the built app as a separate process and judges it from outside, by exit code, log text and
 * the screenshots it leaves. Each test sets up a DevServer and two temporary folders, passes them
 * to RunApp as shell-quoted arguments, and inspects the folders before they go out of scope. One
 * test keeps the server up, the other stops it before the app starts.
 */
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"
#include "engine/gfx/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace pagelift::test {
namespace {

// Wraps text as one shell word. A single quote inside closes the word, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct AppRun {
    // Stays -1 when the pipe can't be opened, so a run that never started fails the tests' check
    // for 0.
    int exitCode = -1;
    std::string output;
};

// Runs the real app headless, with a time limit, and collects what it logs.
AppRun RunApp(const std::string& arguments)
{
    // popen hands over standard output only, so 2>&1 is what brings error output into the log.
    const std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 "
        + Quoted(PAGELIFT_APP_BINARY) + " " + arguments + " 2>&1";
    AppRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    // Only a normal exit carries a code; a shell ended by a signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A picture with something drawn on it, not one flat colour.
bool HasContent(const Bitmap& picture)
{
    // Samples every fourth pixel against the top left one, so a detail lying between samples is
    // missed.
    for (int y = 0; y < picture.Height(); y += 4) {
        for (int x = 0; x < picture.Width(); x += 4) {
            if (!(picture.At(x, y) == picture.At(0, 0)))
                return true;
        }
    }
    return false;
}

TEST(AppBootTest, BootsHeadlessReadsTheConfigurationAndReachesLogin)
{
    DevServer server;
    TempDir data;
    TempDir shots;
    const AppRun run = RunApp("--rest-url " + Quoted(server.BaseUrl()) + " --socket-url " + Quoted(server.BaseUrl() + "/socket.io/")
        + " --data-dir " + Quoted(data.Path().string()) + " --screenshot-dir " + Quoted(shots.Path().string()) + " --demo");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("game configuration: preview_in_game=1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("demo: reached the Login scene"), std::string::npos) << run.output;
    for (const char* file : { "login.png", "dialog.png" }) {
        std::optional<Bitmap> picture = ImageCodec::LoadFile(shots.Path() / file);
        ASSERT_TRUE(picture) << file << "\n" << run.output;
        EXPECT_TRUE(HasContent(*picture)) << file;
    }
}

TEST(AppBootTest, StopsAtTheConfigurationDialogWithoutAServer)
{
    DevServer server;
    const std::string url = server.BaseUrl();
    // The address is taken while the server runs, then nothing answers there.
    server.Process().Stop();
    TempDir data;
    TempDir shots;
    const AppRun run = RunApp("--rest-url " + Quoted(url) + " --data-dir " + Quoted(data.Path().string()) + " --screenshot-dir "
        + Quoted(shots.Path().string()) + " --demo");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("demo: the configuration could not be read"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("reached the Login scene"), std::string::npos);
    EXPECT_TRUE(ImageCodec::LoadFile(shots.Path() / "config-error.png"));
}

} // namespace
} // namespace pagelift::test
