/*
 * Checks that a body sent straight to a file either replaces the target completely or leaves the
 * folder as it was. Each test works in its own temporary folder, points a request at a path inside
 * it, and looks at the target's contents, the folder listing or the reported error afterwards. The
 * listing is what reveals a leftover partial file, whatever it is called. Failures are produced by
 * the test server, which can stall after a given number of bytes, by a closed port, or by a folder
 * that cannot be made.
 */
#include "tests/engine/net/http/WebTestServer.h"

#include "tests/support/TempDir.h"

#include <fstream>
#include <iterator>

namespace pagelift::test {
namespace {

using namespace std::chrono_literals;

using WebDownloadTest = WebTest;

// A missing file reads as an empty string, the same as an empty one, so tests that care about
// existence look at the folder listing too.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The order of a directory listing is unspecified. That does no harm here, as the callers expect
// one name or none.
std::vector<std::string> FileNames(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string AsString(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(WebDownloadTest, DownloadReplacesAnExistingFileAndKeepsNothingInMemory)
{
    TempDir dir;
    std::filesystem::path target = dir.Path() / "theme.zip";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the request starts.
    std::ofstream(target) << "old contents";
    const size_t n = 3 * 1024 * 1024 + 5;
    WebRequest request(Url("/bytes?n=" + std::to_string(n)));
    request.SetDownloadFile(target);
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::Finished);
    EXPECT_EQ(request.BytesReceived(), static_cast<std::int64_t>(n));
    // The bytes are counted but must not be held in memory as well as on disk.
    EXPECT_TRUE(request.Body().empty());
    EXPECT_EQ(ReadFile(target), AsString(Pattern(n)));
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string> { "theme.zip" });
}

TEST_F(WebDownloadTest, DownloadIntoAMissingFolderCreatesIt)
{
    TempDir dir;
    // Two folder levels are missing here, so creating just the last one would not be enough.
    std::filesystem::path target = dir.Path() / "ColoringData" / "42" / "version.txt";
    WebRequest request(Url("/bytes?n=10"));
    request.SetDownloadFile(target);
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::Finished);
    EXPECT_EQ(ReadFile(target), AsString(Pattern(10)));
}

// Whatever ends a download early, the file that was there stays as it was
// and no partial file is left beside it.
TEST_F(WebDownloadTest, FailedDownloadLeavesTheOldFileAndNoPartialFile)
{
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds timeout;
        bool abortMidway;
        WebRequestStatus expected;
    };
    // The 404 ends as Finished, because the server did answer, yet its error page must not replace
    // the file. The two stalled cases break off after 300000 of 1000000 bytes, when part of the
    // body has already arrived.
    const std::vector<Case> cases = {
        { "HTTP error", Url("/status/404"), 0ms, false, WebRequestStatus::Finished },
        { "stalled body times out", Url("/bytes?n=1000000&stallAfter=300000"), 700ms, false, WebRequestStatus::TimedOut },
        { "aborted midway", Url("/bytes?n=1000000&stallAfter=300000"), 0ms, true, WebRequestStatus::Aborted },
        { "connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 0ms, false, WebRequestStatus::Error },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::path target = dir.Path() / "theme.zip";
        std::ofstream(target) << "old contents";
        WebRequest request(c.url);
        request.SetDownloadFile(target);
        request.SetTimeout(c.timeout);
        request.Send();
        if (c.abortMidway) {
            // Waiting for the bytes makes sure that the abort hits a transfer under way and not
            // one that has yet to begin.
            ASSERT_TRUE(WaitFor([&] { return request.BytesReceived() >= 300000; }));
            request.Abort();
        }
        Wait(request);
        EXPECT_EQ(request.Status(), c.expected);
        // A 404 counts as an HTTP error and the other three endings as network errors, so one of
        // the two must be set in each case.
        EXPECT_TRUE(request.IsNetworkError() || request.IsHttpError());
        EXPECT_EQ(ReadFile(target), "old contents");
        EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string> { "theme.zip" });
    }
}

TEST_F(WebDownloadTest, DroppedDownloadLeavesNoPartialFile)
{
    TempDir dir;
    {
        // The inner block ends while the server is stalling, so the destructor runs on a request
        // in flight.
        WebRequest request(Url("/bytes?n=1000000&stallAfter=1000"));
        request.SetDownloadFile(dir.Path() / "file.bin");
        request.Send();
        ASSERT_TRUE(WaitFor([&] { return request.BytesReceived() >= 1000; }));
    }
    // The folder is polled because the clean-up may finish shortly after the handle is gone.
    EXPECT_TRUE(WaitFor([&] { return FileNames(dir.Path()).empty(); }));
}

TEST_F(WebDownloadTest, UncreatableFolderIsAnErrorAtOnce)
{
    TempDir dir;
    // A regular file stands where a folder is needed, so nothing can be created beneath it. The
    // error text has to name the path, which is checked through "blocker".
    std::ofstream(dir.Path() / "blocker") << "a file, not a folder";
    WebRequest request(Url("/bytes?n=10"));
    request.SetDownloadFile(dir.Path() / "blocker" / "sub" / "file.bin");
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::Error);
    EXPECT_NE(request.Error().find("blocker"), std::string::npos) << request.Error();
}

} // namespace
} // namespace pagelift::test
