/*
 * Checks how a resumable download carries on from a part file left by an earlier attempt. The
 * tests put a part in place, by writing it or by abandoning a request midway, then run Download()
 * and look at the response, the target and the part. The part has to exist before Send(). A
 * finished download leaves the target and no part, a 503 keeps the part, and a refused range
 * removes it.
 */
#include "tests/engine/net/http/WebTestServer.h"

#include "tests/support/TempDir.h"

#include <fstream>
#include <iterator>

namespace pagelift::test {
namespace {

class WebResumeTest : public WebTest {
protected:
    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a request looks for them.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path Target() const { return dir.Path() / "file.bin"; }
    // The `k1` in this name is the key Download() passes to SetResumableDownloadFile, so the two
    // must change together.
    std::filesystem::path Part() const { return dir.Path() / "file.bin.k1.part"; }

    // Runs one resumable download of `url` to Target().
    std::unique_ptr<WebRequest> Download(const std::string& url)
    {
        auto request = std::make_unique<WebRequest>(url);
        request->SetResumableDownloadFile(Target(), "k1");
        request->Send();
        Wait(*request);
        return request;
    }

    TempDir dir;
};

// A server that honours ranges (the devserver's static files) sends only the
// rest of a kept part, from the part's last byte on.
TEST_F(WebResumeTest, AKeptPartIsContinuedWithARangeRequest)
{
    const std::string whole = ReadFile(DevServer::SourceDir() / "fixtures/themes/ocean/thumbnail.png");
    const std::string url = Url("/").substr(0, Url("/").find("/_test")) + "/files/themes/1/thumbnail";
    WriteFile(Part(), whole.substr(0, 100));
    auto request = Download(url);
    EXPECT_EQ(request->ResponseCode(), 206);
    // With 100 bytes kept the range starts at offset 99, so one byte comes twice and size - 99
    // arrive.
    EXPECT_EQ(request->BytesReceived(), static_cast<std::int64_t>(whole.size() - 99));
    EXPECT_EQ(ReadFile(Target()), whole);
    EXPECT_FALSE(std::filesystem::exists(Part()));
}

// A download killed after its last byte but before its rename leaves a part
// that already holds the whole file: it is the file, not a part to refuse.
TEST_F(WebResumeTest, APartThatHoldsTheWholeFileBecomesTheFile)
{
    const std::string whole = ReadFile(DevServer::SourceDir() / "fixtures/themes/ocean/thumbnail.png");
    const std::string url = Url("/").substr(0, Url("/").find("/_test")) + "/files/themes/1/thumbnail";
    WriteFile(Part(), whole);
    // Asking for the last byte again keeps the range valid: from offset size - 1 there is one byte
    // to send, while a range from size on would be answered with 416.
    auto request = Download(url);
    EXPECT_EQ(request->Status(), WebRequestStatus::Finished) << request->Error();
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_EQ(ReadFile(Target()), whole);
    EXPECT_FALSE(std::filesystem::exists(Part()));
}

TEST_F(WebResumeTest, AServerWithoutRangesStartsTheFileOver)
{
    WriteFile(Part(), "stale bytes of another attempt");
    auto request = Download(Url("/bytes?n=5000"));
    EXPECT_EQ(request->ResponseCode(), 200);
    const auto pattern = Pattern(5000);
    EXPECT_EQ(ReadFile(Target()), std::string(pattern.begin(), pattern.end()));
    EXPECT_FALSE(std::filesystem::exists(Part()));
}

TEST_F(WebResumeTest, AnInterruptedDownloadKeepsWhatArrivedAndAnErrorPageNeverJoinsIt)
{
    {
        // The inner scope destroys the request while the server is stalled, which is the
        // interruption.
        WebRequest request(Url("/bytes?n=1000000&stallAfter=300000"));
        request.SetResumableDownloadFile(Target(), "k1");
        request.Send();
        ASSERT_TRUE(WaitFor([&] { return request.BytesReceived() >= 300000; }));
    }
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Part()) && std::filesystem::file_size(Part()) == 300000; }));
    EXPECT_FALSE(std::filesystem::exists(Target()));

    auto failed = Download(Url("/status/503"));
    EXPECT_TRUE(failed->IsHttpError());
    // Bytes of the 503 page in the part would end up in the file on the next resume.
    EXPECT_EQ(std::filesystem::file_size(Part()), 300000u);
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(WebResumeTest, APartTheServerWillNotContinueIsDropped)
{
    // Longer than the file: the server answers 416.
    WriteFile(Part(), std::string(4000, 'x'));
    const std::string url = Url("/").substr(0, Url("/").find("/_test")) + "/files/themes/1/thumbnail";
    auto refused = Download(url);
    EXPECT_EQ(refused->Status(), WebRequestStatus::Error);
    EXPECT_FALSE(std::filesystem::exists(Part()));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    // With the part gone there is nothing to continue, hence 200 and the full file.
    auto fresh = Download(url);
    EXPECT_EQ(fresh->ResponseCode(), 200);
    EXPECT_EQ(ReadFile(Target()), ReadFile(DevServer::SourceDir() / "fixtures/themes/ocean/thumbnail.png"));
}

} // namespace
} // namespace pagelift::test
