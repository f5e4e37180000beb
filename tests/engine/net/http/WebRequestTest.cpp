/*
 * Follows single requests through their life against a local test server: not sent, in progress,
 * and then finished, timed out, failed or aborted. The tests send, wait for the end, and compare
 * status, error text, headers and body with what the server was asked to do. The outcome rests on
 * one distinction: an HTTP error is a complete answer with a code of 400 or more, while a network
 * error means that no complete answer was taken. The requests share one worker, which the last
 * test stops and lets the next request start again.
 */
#include "tests/engine/net/http/WebTestServer.h"

#include <nlohmann/json.hpp>

namespace pagelift::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

using WebRequestTest = WebTest;

TEST_F(WebRequestTest, GetKeepsTheBodyAndReportsLengthAndHeaders)
{
    // The empty body checks that a length of 0 is reported as known, and the largest, 1028103
    // bytes, is long enough to arrive in several pieces.
    for (size_t n : { size_t { 0 }, size_t { 1 }, size_t { 251 * 4096 + 7 } }) {
        SCOPED_TRACE(n);
        WebRequest request(Url("/bytes?n=" + std::to_string(n)));
        EXPECT_EQ(request.Status(), WebRequestStatus::NotSent);
        request.Send();
        Wait(request);
        EXPECT_EQ(request.Status(), WebRequestStatus::Finished);
        EXPECT_FALSE(request.IsNetworkError());
        EXPECT_FALSE(request.IsHttpError());
        EXPECT_EQ(request.ResponseCode(), 200);
        EXPECT_EQ(request.Error(), "");
        EXPECT_EQ(request.ContentLength(), static_cast<std::int64_t>(n));
        EXPECT_EQ(request.BytesReceived(), static_cast<std::int64_t>(n));
        EXPECT_EQ(request.ResponseHeader("content-type"), "application/octet-stream");
        auto body = request.Body();
        EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.end()), Pattern(n));
    }
}

// Slow answers do not hold up quick ones: every request runs at once on the
// one worker and each keeps its own body.
TEST_F(WebRequestTest, ConcurrentRequestsEachGetTheirOwnAnswer)
{
    std::vector<std::unique_ptr<WebRequest>> slow, quick;
    for (int i = 0; i < 3; ++i)
        slow.push_back(std::make_unique<WebRequest>(Url("/slow?ms=1500")));
    // The sizes run from 1000 to 12000 and differ for each request, so a body delivered to the
    // wrong handle fails the comparison.
    for (int i = 0; i < 12; ++i)
        quick.push_back(std::make_unique<WebRequest>(Url("/bytes?n=" + std::to_string(1000 * (i + 1)))));
    for (auto& request : slow)
        request->Send();
    for (auto& request : quick)
        request->Send();
    for (auto& request : quick)
        Wait(*request);
    // Read right after the quick ones end. Had the worker handled requests one after another, the
    // slow ones, sent first, would be done by now.
    for (auto& request : slow)
        EXPECT_FALSE(request->IsDone());
    for (size_t i = 0; i < quick.size(); ++i) {
        auto body = quick[i]->Body();
        EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.end()), Pattern(1000 * (i + 1)));
    }
    for (auto& request : slow) {
        Wait(*request);
        EXPECT_EQ(request->Text(), "slow");
    }
}

// An HTTP error is an answer: "finished" with its code, its status line as
// the error text and its body, never a network error.
TEST_F(WebRequestTest, StatusCodesOfFourHundredAndMoreAreHttpErrors)
{
    struct Case {
        long code;
        bool httpError;
    };
    // 399 and 404 lie on either side of the limit. The body is compared for the errors alone, as a
    // 204 answer has none.
    for (Case c : { Case { 200, false }, Case { 204, false }, Case { 399, false }, Case { 404, true }, Case { 503, true } }) {
        SCOPED_TRACE(c.code);
        WebRequest request(Url("/status/" + std::to_string(c.code)));
        request.Send();
        Wait(request);
        EXPECT_EQ(request.Status(), WebRequestStatus::Finished);
        EXPECT_EQ(request.ResponseCode(), c.code);
        EXPECT_EQ(request.IsHttpError(), c.httpError);
        EXPECT_FALSE(request.IsNetworkError());
        if (c.httpError) {
            EXPECT_NE(request.Error().find(std::to_string(c.code)), std::string::npos) << request.Error();
            EXPECT_EQ(request.Text(), "status " + std::to_string(c.code));
        } else {
            EXPECT_EQ(request.Error(), "");
        }
    }
}

TEST_F(WebRequestTest, HeadersTravelBothWays)
{
    // The server is told through the query which headers to send back; %20 stands for a space, and
    // X-Empty gets no value.
    WebRequest request(Url("/echo?setHeader=X-Reply:%20from%20server&setHeader=X-Empty:"));
    request.SetRequestHeader("Authorization", "Bearer abc");
    request.SetRequestHeader("X-Custom", "first");
    // Header names ignore case, so this replaces "first" instead of adding a header. That is why
    // three are counted below and not four.
    request.SetRequestHeader("x-custom", "second");
    request.SetRequestHeader("X-Blank", "");
    EXPECT_EQ(request.RequestHeader("X-CUSTOM"), "second");
    EXPECT_EQ(request.RequestHeaders().size(), 3u);
    request.Send();
    Wait(request);
    Json echo = Json::parse(request.Text());
    EXPECT_EQ(echo["headers"]["authorization"], "Bearer abc");
    EXPECT_EQ(echo["headers"]["x-custom"], "second");
    EXPECT_EQ(echo["headers"]["x-blank"], "");
    EXPECT_EQ(request.ResponseHeader("x-reply"), "from server");
    // A header sent with an empty value gives an empty string, while one that was not sent gives
    // no value at all.
    EXPECT_EQ(request.ResponseHeader("X-Empty"), "");
    EXPECT_EQ(request.ResponseHeader("X-Missing"), std::nullopt);
    EXPECT_FALSE(request.ResponseHeaders().empty());
}

// Names or values that could smuggle a second header or request are refused
// and leave the request as it was.
TEST_F(WebRequestTest, UnsafeHeadersAndMethodsAreRefused)
{
    WebRequest request(Url("/echo"), "GET");
    // Four refusals in a row: a line break in a value, a space in a name, an empty name, and a
    // method with spaces and a line break. None of them may alter the request, which still goes
    // out as a plain GET.
    request.SetRequestHeader("X-Bad", "a\r\nX-Injected: 1");
    request.SetRequestHeader("X Bad", "a");
    request.SetRequestHeader("", "a");
    request.SetMethod("GET /other HTTP/1.1\r\n");
    EXPECT_TRUE(request.RequestHeaders().empty());
    EXPECT_EQ(request.Method(), "GET");
    request.Send();
    Wait(request);
    Json echo = Json::parse(request.Text());
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_FALSE(echo["headers"].contains("x-injected"));
}

TEST_F(WebRequestTest, TimeOutOnASlowAnswer)
{
    WebRequest request(Url("/slow?ms=5000"));
    request.SetTimeout(300ms);
    auto started = std::chrono::steady_clock::now();
    request.Send();
    Wait(request);
    // The server would answer after 5 s, so ending in less than 4 s shows that the time limit
    // ended the request and not the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(request.Status(), WebRequestStatus::TimedOut);
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    EXPECT_FALSE(request.Error().empty());
}

// A listener whose accept queue is full drops new connection attempts, so the
// connection never comes up: that is a connection time-out, not a time-out
// of an answer.
TEST_F(WebRequestTest, ConnectTimeOutIsToldApartFromAnAnswerTimeOut)
{
    // The address leaves the port at 0, so the system picks a free one, and getsockname reads it
    // back for the URL below. Nothing ever calls accept on this listener.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // The sockets are non-blocking because a connect to a full queue would otherwise hold up
        // the test itself.
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // Gives the filler connections time to take their places in the queue before the request tries
    // to connect.
    std::this_thread::sleep_for(50ms);

    WebRequest request("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    // Only the connection limit is set here, so the status has to come from connecting and not
    // from the overall time-out.
    request.SetConnectTimeout(300ms);
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::ConnectionTimedOut) << request.Error();
    EXPECT_TRUE(request.IsNetworkError());
    // The fillers stay open until the checks are done, since they are what keeps the queue full.
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST_F(WebRequestTest, ConnectionRefusedIsANetworkError)
{
    WebRequest request("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::Error);
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    // A code of 0 means that no HTTP answer came, which sets this apart from an HTTP error.
    EXPECT_EQ(request.ResponseCode(), 0);
    EXPECT_FALSE(request.Error().empty());
}

TEST_F(WebRequestTest, SchemesOtherThanTheWebAreRefused)
{
    // The empty body shows that no local file was read through the request.
    WebRequest request("file:///etc/passwd");
    request.Send();
    Wait(request);
    EXPECT_EQ(request.Status(), WebRequestStatus::Error);
    EXPECT_TRUE(request.Body().empty());
}

TEST_F(WebRequestTest, AbortEndsARequestAtAnyStage)
{
    // A request that was never sent has nothing to wait for, so its status must change at once.
    WebRequest unsent(Url("/ping"));
    unsent.Abort();
    EXPECT_EQ(unsent.Status(), WebRequestStatus::Aborted);

    WebRequest stalled(Url("/bytes?n=1000000&stallAfter=5000"));
    stalled.Send();
    // After 5000 bytes the headers have been read too, so the full length is known although the
    // body is far from complete.
    ASSERT_TRUE(WaitFor([&] { return stalled.BytesReceived() >= 5000; }));
    EXPECT_EQ(stalled.ContentLength(), 1000000);
    EXPECT_EQ(stalled.Status(), WebRequestStatus::InProgress);
    stalled.Abort();
    Wait(stalled, 2s);
    EXPECT_EQ(stalled.Status(), WebRequestStatus::Aborted);
    EXPECT_TRUE(stalled.IsNetworkError());
    EXPECT_EQ(stalled.Error(), "Request aborted");
    // The bytes that had arrived are no longer offered, so a caller cannot take part of a body for
    // the whole.
    EXPECT_TRUE(stalled.Body().empty());

    // Aborting a request that has ended changes nothing.
    WebRequest done(Url("/ping"));
    done.Send();
    Wait(done);
    done.Abort();
    EXPECT_EQ(done.Status(), WebRequestStatus::Finished);
    EXPECT_EQ(done.Text(), "pong");
}

// Handles dropped in flight and a worker stopped under way leave nothing
// behind, and the next request starts the worker again.
TEST_F(WebRequestTest, DroppedHandlesAndAStoppedWorkerAreCleanedUp)
{
    // Each handle goes out of scope at the end of its turn, right after sending, so the worker is
    // left with transfers that have no owner.
    for (int i = 0; i < 10; ++i) {
        WebRequest dropped(Url("/bytes?n=1000000&stallAfter=1000"));
        dropped.Send();
    }
    WebRequest pending(Url("/slow?ms=5000"));
    pending.Send();
    ASSERT_TRUE(WebClient::Shared().IsRunning());
    WebClient::Shared().Stop();
    EXPECT_FALSE(WebClient::Shared().IsRunning());
    // Read without waiting: by the time Stop returns, a pending request must already have ended,
    // or a caller waiting on it would hang.
    EXPECT_EQ(pending.Status(), WebRequestStatus::Aborted);

    // Nothing restarts the worker explicitly; sending is enough to bring it back.
    WebRequest next(Url("/ping"));
    next.Send();
    Wait(next);
    EXPECT_EQ(next.Text(), "pong");
}

} // namespace
} // namespace pagelift::test
