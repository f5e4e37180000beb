/*
 * Sends real HTTP requests through the request layer to a local development server and checks what
 * arrives, who is told and in what order. Requests finish over later frames, so each test starts
 * one, lets its callback record the result in local variables and runs frames until that has
 * happened. Tests that depend on order have the server hold a request until it is released, rather
 * than relying on timing. One manager component serves them all, and two tests look at it
 * directly.
 */
#include "tests/support/DevServer.h"
#include "tests/support/LogCapture.h"
#include "tests/app/AppFixture.h"
#include "engine/core/GameObject.h"
#include "src/server/HttpCallbackHandler.h"
#include "src/server/HttpRequest.h"
#include "src/server/RequestManager.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace pagelift::test {

// Adds a server to the app fixture, with helpers that block the test by running frames until an
// answer is in.
class RequestManagerTest : public AppTest {
protected:
    // Sends through the layer and runs frames until the callback has run.
    nlohmann::json Echo(const HttpRequest::Form* form, const std::string& json, const WebHeaders* headers)
    {
        // The callback writes to these locals by reference, so frames must run until it is done
        // before the function returns.
        std::string body;
        bool done = false;
        HttpRequest::POST(server.BaseUrl() + "/_test/echo", form, json, [&](WebRequest& finished) {
            body = finished.Text();
            done = true;
            return true;
        }, headers);
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return nlohmann::json::parse(body);
    }

    static std::string Slurp(const std::filesystem::path& path)
    {
        // Binary mode keeps the bytes as they are on platforms that translate line ends.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Answers the request held under `name`, once it has reached the server.
    void Release(const std::string& name)
    {
        // The server answers with the number of requests it released. Zero means the held one has
        // not arrived yet, so the question is asked again until the count is positive.
        int released = 0;
        while (released == 0) {
            bool done = false;
            HttpRequest::GET(server.BaseUrl() + "/_test/release?name=" + name, [&](WebRequest& answer) {
                released = std::atoi(std::string(answer.Text()).c_str());
                done = true;
                return true;
            });
            ASSERT_TRUE(RunUntil([&] { return done; }));
        }
    }

    DevServer server;
};

TEST_F(RequestManagerTest, JsonWinsOverTheFormAndTheRequestsOwnHeadersWinOverTheCallers)
{
    // A form and a JSON text are both given, so the echoed body shows which was sent. The caller's
    // text/plain must also give way to application/json, while its unrelated header goes through.
    HttpRequest::Form form { { "code", "1234" } };
    WebHeaders headers { { "Content-Type", "text/plain" }, { "X-Device", "tablet" } };
    nlohmann::json seen = Echo(&form, R"({"a":1})", &headers);
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["headers"]["content-type"], "application/json");
    EXPECT_EQ(seen["headers"]["x-device"], "tablet");
    EXPECT_EQ(seen["bodyBase64"], "eyJhIjoxfQ==");  // {"a":1}

    // With neither form nor JSON there is nothing to post, and the request goes out as a GET.
    nlohmann::json plain = Echo(nullptr, "", &headers);
    EXPECT_EQ(plain["method"], "GET");
    EXPECT_EQ(plain["headers"]["x-device"], "tablet");
}

TEST_F(RequestManagerTest, FormPostArrivesAsFieldsInOrder)
{
    bool done = false;
    std::string body;
    // The space and the ampersand would break the form apart if they were sent unencoded.
    HttpRequest::Form form { { "code", "A B&C" }, { "deviceType", "tablet" } };
    HttpRequest::POST(server.BaseUrl() + "/_test/form", &form, "", [&](WebRequest& finished) {
        body = finished.Text();
        // The assignment yields true, so one statement both ends the wait and gives the callback's
        // return value.
        return done = true;
    });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    nlohmann::json fields = nlohmann::json::parse(body)["fields"];
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (nlohmann::json { { "name", "code" }, { "value", "A B&C" } }));
    EXPECT_EQ(fields[1]["name"], "deviceType");
}

// Two handlers on one object both get the message.
struct Receiver : Component, HttpCallbackHandler {
    // Points at a vector owned by the test, and has to be set before a frame can deliver an
    // answer.
    std::vector<long>* codes = nullptr;
    void httpCallback(WebRequest& response) override { codes->push_back(response.ResponseCode()); }
};

TEST_F(RequestManagerTest, MessageTargetsReachEveryHandlerAndADestroyedTargetIsSkipped)
{
    std::vector<long> codes;
    GameObject* target = GameObject::Create("LoginController");
    // Two components of the same type on one object, so one answer must yield two entries. The 404
    // shows that error statuses are delivered as well.
    target->AddComponent<Receiver>()->codes = &codes;
    target->AddComponent<Receiver>()->codes = &codes;
    HttpRequest::GET(target, server.BaseUrl() + "/_test/status/404");
    ASSERT_TRUE(RunUntil([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes, (std::vector<long> { 404, 404 }));

    GameObject* gone = GameObject::Create("Gone");
    gone->AddComponent<Receiver>()->codes = &codes;
    // The delay of 100 ms keeps the request under way while its target is destroyed.
    HttpRequest::GET(gone, server.BaseUrl() + "/_test/slow?ms=100");
    GameObject::Destroy(gone);
    // The pending count is the only sign of completion here, as no handler is left to report it.
    ASSERT_TRUE(RunUntil([&] { return RequestManager::Global->PendingCount() == 0; }));
    EXPECT_EQ(codes.size(), 2u);
}

TEST_F(RequestManagerTest, RequestsStartedTogetherCompleteInTheOrderTheyFinish)
{
    std::vector<std::string> order;
    // Started first but held by the server, so it can finish only after Release.
    HttpRequest::GET(server.BaseUrl() + "/_test/held?name=slow", [&](WebRequest&) { order.push_back("slow"); return true; });
    HttpRequest::GET(server.BaseUrl() + "/_test/ping", [&](WebRequest&) { order.push_back("fast"); return true; });
    // Waiting for the first completion before releasing the other fixes the order without
    // depending on speed.
    ASSERT_TRUE(RunUntil([&] { return order.size() == 1; }));
    Release("slow");
    ASSERT_TRUE(RunUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string> { "fast", "slow" }));
    EXPECT_EQ(GameObject::Find("RequestManager")->GetComponents<RequestManager>().size(), 1u);
}

TEST_F(RequestManagerTest, ASecondManagerRemovesItself)
{
    // Made by hand so that the test knows which manager is the global one before adding a rival.
    auto* first = GameObject::Create("RequestManager")->AddComponent<RequestManager>();
    ASSERT_EQ(RequestManager::Global, first);
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<RequestManager>();
    // Runs a frame so that the second manager's removal has taken effect before its object is
    // inspected.
    Step();
    EXPECT_EQ(RequestManager::Global, first);
    EXPECT_TRUE(other->GetComponents<RequestManager>().empty());
    bool done = false;
    HttpRequest::GET(server.BaseUrl() + "/_test/ping", [&](WebRequest&) { done = true; return true; });
    EXPECT_TRUE(RunUntil([&] { return done; })) << "the first manager still serves";
}

TEST_F(RequestManagerTest, DownloadMakesItsFolderReplacesTheFileAndAFailureKeepsTheOldOne)
{
    // Two folder levels that the test does not create, so the download has to make both.
    auto target = data.Path() / "new" / "folder" / "file.bin";
    auto download = [&](const std::string& path) {
        // Zero stands for no answer yet, so the paths used here must all end in a real HTTP
        // status.
        long code = 0;
        HttpRequest::DOWNLOAD(server.BaseUrl() + path, target.string(), [&](WebRequest& finished) {
            code = finished.ResponseCode();
            return true;
        });
        EXPECT_TRUE(RunUntil([&] { return code != 0; }));
        return code;
    };
    EXPECT_EQ(download("/_test/bytes?n=1000"), 200);
    EXPECT_EQ(std::filesystem::file_size(target), 1000u);
    // Going from 1000 bytes to 10 shows that the old content is replaced; writing over its start
    // would leave the size at 1000.
    EXPECT_EQ(download("/_test/bytes?n=10"), 200);
    // The length is passed because the text starts with a zero byte, which would otherwise end it
    // at once. The escapes are octal, so \10 and \11 are the bytes 8 and 9.
    EXPECT_EQ(Slurp(target), std::string("\0\1\2\3\4\5\6\7\10\11", 10));
    // The error answer must not reach the file, which keeps the 10 bytes of the last good
    // download.
    EXPECT_EQ(download("/_test/status/500"), 500);
    EXPECT_EQ(std::filesystem::file_size(target), 10u);
}

TEST_F(RequestManagerTest, CompletionWithoutACallbackIsLogged)
{
    LogCapture log;
    // With a null callback nothing can signal completion to the test, so the log line is awaited
    // instead.
    HttpRequest::GET(server.BaseUrl() + "/_test/ping", nullptr);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("HTTP: "); }));
    EXPECT_TRUE(log.Contains("HTTP: " + server.BaseUrl() + "/_test/ping"));
}

} // namespace pagelift::test
