#include "tests/engine/net/http/WebTestServer.h"

#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace pagelift::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

using WebLimitsTest = WebTest;

// A server that sends without end, or announces more than the request takes,
// ends the request as an error at its ceiling: memory and disk stay bounded.
TEST_F(WebLimitsTest, ABodyStopsAtItsCeiling)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::int64_t> ceiling;
        bool toFile;
        std::int64_t mostReceived;
    };
    const std::int64_t mb = 1024 * 1024;
    const std::vector<Case> cases = {
        { "endless chunked body into memory", "/bytes?n=1000000000&chunked=1", 1 * mb, false, 1 * mb },
        { "endless body under the default ceiling", "/bytes?n=1000000000&chunked=1", std::nullopt, false, WebRequest::DefaultMaxMemoryBody },
        { "announced beyond the ceiling", "/bytes?n=1000000000", 1 * mb, false, 0 },
        { "endless chunked download", "/bytes?n=1000000000&chunked=1", 2 * mb, true, 2 * mb },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest request(Url(c.path));
        if (c.ceiling)
            request.SetMaxBodyBytes(*c.ceiling);
        std::filesystem::path file = dir.Path() / "download.bin";
        if (c.toFile)
            request.SetDownloadFile(file);
        request.Send();
        Wait(request, 30s);
        EXPECT_EQ(request.Status(), WebRequestStatus::Error);
        EXPECT_NE(request.Error().find("limit"), std::string::npos) << request.Error();
        EXPECT_LE(request.BytesReceived(), c.mostReceived);
        EXPECT_TRUE(request.Body().empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    WebRequest exact(Url("/bytes?n=1048576"));
    exact.SetMaxBodyBytes(1 * mb);
    exact.Send();
    Wait(exact);
    EXPECT_EQ(exact.Status(), WebRequestStatus::Finished);
    EXPECT_EQ(exact.Body().size(), static_cast<size_t>(mb));
}

// A server that stops sending mid-body holds no transfer for ever. (libcurl
// averages the speed over the last seconds, so the limit here is well above
// the few bytes sent before the stall.)
TEST_F(WebLimitsTest, AStalledAnswerEndsAtTheLowSpeedTimeOut)
{
    WebRequest request(Url("/bytes?n=100000&stallAfter=100"));
    request.SetLowSpeedLimit(1000, 1s);
    auto started = std::chrono::steady_clock::now();
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::TimedOut) << request.Error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// A form (a login code, a token) is never posted again to another origin;
// a request without a body still follows redirects anywhere.
TEST_F(WebLimitsTest, ARequestWithABodyIsRedirectedOnlyWithinItsOrigin)
{
    const std::string echo = Url("/echo");
    std::string elsewhere = echo;
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    struct Case {
        const char* name;
        int status;
        const std::string& target;
        bool withBody;
        bool followed;
    };
    const std::vector<Case> cases = {
        { "307 with a form to another origin", 307, elsewhere, true, false },
        { "308 with a form to another origin", 308, elsewhere, true, false },
        { "303 with a form to another origin", 303, elsewhere, true, false },
        { "307 with a form within the origin", 307, echo, true, true },
        { "302 without a body to another origin", 302, elsewhere, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = Url("/redirect?status=" + std::to_string(c.status) + "&to=") + c.target;
        WebRequest request(url, c.withBody ? "POST" : "GET");
        if (c.withBody)
            request.AddField("code", "SECRET42");
        request.Send();
        Wait(request);
        if (!c.followed) {
            EXPECT_EQ(request.Status(), WebRequestStatus::Error);
            EXPECT_NE(request.Error().find("another origin"), std::string::npos) << request.Error();
            EXPECT_EQ(request.Text().find("SECRET42"), std::string::npos);
            continue;
        }
        ASSERT_EQ(request.Status(), WebRequestStatus::Finished) << request.Error();
        EXPECT_EQ(request.ResponseCode(), 200);
        Json answer = Json::parse(request.Text());
        EXPECT_EQ(answer["path"], "/echo");
        EXPECT_EQ(answer["bodyBase64"], c.withBody ? "Y29kZT1TRUNSRVQ0Mg==" : "");
    }
}

} // namespace
} // namespace pagelift::test
