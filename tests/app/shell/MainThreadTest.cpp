#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/net/SocketIoClient.h"
#include "engine/net/WebRequest.h"
#include "src/plugin/XmlExtention.h"
#include "src/ui/ModalManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/plugin/TestRecords.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace pagelift::test {

namespace {

class Idle : public Component {
public:
    Routine Nothing() { co_return; }
};

} // namespace

using MainThreadTest = AppTest;

// Each entry point, called from a worker thread, stops the process with the
// assertion rather than racing the main thread.
TEST_F(MainThreadTest, EntryPointsRefuseAnyOtherThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameObject* object = GameObject::Create("Owner");
    Idle* idle = object->AddComponent<Idle>();
    engine.RegisterScene("Other", [] {});
    const std::filesystem::path file = data.Path() / "layout.xml";

    const std::pair<const char*, std::function<void()>> entries[] = {
        { "create", [] { GameObject::Create("Worker"); } },
        { "destroy", [object] { GameObject::Destroy(object); } },
        { "routine", [idle] { idle->StartRoutine(idle->Nothing()); } },
        { "scene load", [this] { engine.LoadScene("Other"); } },
        { "async scene load", [this] { engine.LoadSceneAsync("Other"); } },
        { "web request", [] { WebRequest("http://127.0.0.1:9/", "GET").Send(); } },
        { "socket handler", [this] { SocketIoClient("http://127.0.0.1:9", engine.Queue()).On("x", [](const SocketIoArgs&) {}); } },
        { "dialog", [] { ModalManager::Show("Notice", "body", {}); } },
        { "record file", [file] { plugin::XmlExtention::Read<plugin::test::PanelLayout>(file); } },
    };
    // Each death test runs this test again in a child process that dies
    // before its fixture can remove its data folder: the children make
    // theirs inside ours, which goes when this test ends.
    const char* tmpdir = std::getenv("TMPDIR");
    const std::optional<std::string> before = tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
    setenv("TMPDIR", data.Path().c_str(), 1);
    for (const auto& [name, call] : entries)
        EXPECT_DEATH(std::thread(call).join(), "main thread only") << name;
    if (before)
        setenv("TMPDIR", before->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace pagelift::test
