/*
 * Queues log entries on a controller that posts them to a local development server, and checks
 * both the pace and what arrives. Engine time is stepped by half seconds and the length of the
 * queue shows when an entry leaves; the server's own list, read back over HTTP, shows what was
 * received. Sending finishes later than leaving the queue, so the first test waits for the logged
 * replies before it reads that list.
 */
#include "src/plugin/LogController.h"

#include "engine/core/GameObject.h"

#include "tests/support/DevServer.h"
#include "tests/support/LogCapture.h"
#include "tests/app/AppFixture.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

namespace pagelift::tools {
namespace {

// The entries the devserver received, oldest first, read through its
// operator API.
std::vector<std::string> Received(const pagelift::test::DevServer& server)
{
    std::string body;
    CURL* curl = curl_easy_init();
    // The list is not copied by curl, so it must stay alive until the request is done and is freed
    // after it.
    curl_slist* headers = curl_slist_append(nullptr, ("X-Admin-Key: " + server.AdminKey()).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, (server.BaseUrl() + "/admin/logs").c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The plus turns the lambda into a plain function pointer. curl_easy_setopt takes variable
    // arguments, so the lambda object itself would be passed otherwise.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        // Returning fewer bytes than were given would make curl abort the transfer.
        return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    std::vector<std::string> entries;
    const auto json = nlohmann::json::parse(body, nullptr, false);
    // Inserting at the front turns the server's order around, which gives the oldest entry first.
    for (const auto& entry : json.value("entries", nlohmann::json::array()))
        entries.insert(entries.begin(), entry.value("code", "") + "/" + entry.value("type", "") + "/" + entry.value("content", ""));
    return entries;
}

class LogControllerTest : public pagelift::test::AppTest {
protected:
    LogController* Controller()
    {
        // The address and delay are set after the component is added but before any step, so the
        // first slot already uses them.
        auto* controller = GameObject::Create("log")->AddComponent<LogController>();
        controller->url = server.BaseUrl() + std::string(LogController::InsertPath);
        controller->TimeDelay = 2;
        return controller;
    }

    // Steps half a second at a time up to engine time `until`.
    void StepTo(double until)
    {
        // The small tolerance keeps a time that is just under the target through rounding from
        // costing one more half second.
        while (engine.Time() + 1e-9 < until)
            Step(0.5);
    }

    pagelift::test::DevServer server;
};

// With a delay of 2 the slots fall at 2, 4 and 6 seconds, and one entry leaves at each. At 1.5 all
// three are queued, at 2.0 two, and at 3.5 still two.
TEST_F(LogControllerTest, ThreeEntriesLeaveTwoSecondsApartInQueueOrder)
{
    LogController* controller = Controller();
    EXPECT_EQ(LogController::Global, controller);
    pagelift::test::LogCapture log;
    controller->Log("1", "info", "first");
    controller->Log("2", "warning", "second");
    controller->Log("3", "error", "Lỗi thứ ba");

    const struct {
        double time;
        std::size_t queued;
    } pacing[] = { { 1.5, 3 }, { 2.0, 2 }, { 3.5, 2 }, { 4.0, 1 }, { 5.5, 1 }, { 6.0, 0 } };
    for (const auto& at : pacing) {
        StepTo(at.time);
        EXPECT_EQ(controller->QueuedCount(), at.queued) << "at " << at.time << " s";
    }
    ASSERT_TRUE(RunUntil([&] { return log.Count(LogLevel::Info) >= 3; }));
    EXPECT_TRUE(log.Contains("[LOG CODE]:200"));
    EXPECT_EQ(Received(server), (std::vector<std::string> { "1/info/first", "2/warning/second", "3/error/Lỗi thứ ba" }));
}

TEST_F(LogControllerTest, TheSlotPassesWhenNothingIsQueued)
{
    LogController* controller = Controller();
    StepTo(2.5); // the slot at 2 s passed with an empty queue
    // Queued at 2.5 s, the entry leaves at the next slot, 4 s, and not at 4.5 s.
    controller->Log("late", "info", "x");
    StepTo(3.5);
    EXPECT_EQ(controller->QueuedCount(), 1u);
    StepTo(4.0);
    EXPECT_EQ(controller->QueuedCount(), 0u) << "one period after the empty slot, not two seconds after queueing";
}

TEST_F(LogControllerTest, SurvivesSceneLoadsUnlessToldOtherwise)
{
    GameObject* kept = GameObject::Create("kept");
    kept->AddComponent<LogController>();
    GameObject* local = GameObject::Create("local");
    // The false argument leaves the object in its own scene, while the default moves it to the
    // persistent one.
    auto* second = local->AddComponent<LogController>(false);
    EXPECT_EQ(LogController::Global, second) << "the latest one registers";
    EXPECT_EQ(kept->GetScene(), &engine.PersistentScene());
    EXPECT_NE(local->GetScene(), &engine.PersistentScene());
}

} // namespace
} // namespace pagelift::tools
