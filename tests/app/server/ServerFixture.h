#pragma once

#include "tests/app/ui/AppUiFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/LogCapture.h"
#include "src/shell/CheckingNetwork.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"
#include "engine/net/SocketIoClient.h"
#include "src/server/ApiController.h"
#include "src/server/SocketController.h"
#include "src/server/ServerRecords.h"

#include <nlohmann/json.hpp>

#include <string>

namespace pagelift::test {

// The app's world against a devserver of its own on loopback: the persistent
// loader with its dialogs, the REST base URL pointing at the server, and
// helpers that log the demo device in and drive the operator API.
class ServerTest : public AppUiTest {
protected:
    ServerTest()
        : ServerTest(DevServer::Options {})
    {
    }

    // A server with its own options (another theme folder, say).
    explicit ServerTest(const DevServer::Options& options)
        : server(options)
    {
        DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
        ConfigScript::Reset();
    }

    // Sends and waits for the request, the way the blocking client does.
    static void Finish(WebRequest& request)
    {
        request.Send();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!request.IsDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(request.IsDone()) << request.Url();
    }

    // The demo device's login answer, without storing anything.
    Device LoginAnswer()
    {
        WebRequest request(server.BaseUrl() + "/api/auth/logindevice", "POST");
        request.AddField("code", server.DemoCode());
        request.AddField("deviceType", "1");
        Finish(request);
        EXPECT_EQ(request.ResponseCode(), 200) << request.Text();
        auto device = nlohmann::json::parse(request.Text())["data"]["device"];
        return { device["deviceId"], device["devicePackId"], device["name"], device["token"], {}, {} };
    }

    // Logs the demo device in and stores its login, as the Login scene does.
    Device LoginDemo()
    {
        Device device = LoginAnswer();
        GlobalData::Instance().StoreLogin(device);
        return device;
    }

    // One call of the operator API; the answer's body as JSON text.
    std::string Admin(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr)
    {
        WebRequest request(server.BaseUrl() + "/admin" + path, method);
        request.SetRequestHeader("X-Admin-Key", server.AdminKey());
        if (!body.is_null())
            request.SetBody(body.dump(), "application/json");
        Finish(request);
        EXPECT_LT(request.ResponseCode(), 300) << method << " " << path << ": " << request.Text();
        return std::string(request.Text());
    }

    void Fault(const std::string& path, const std::string& mode, int delayMs = 0, int times = 0)
    {
        Admin("POST", "/faults", { { "path", path }, { "mode", mode }, { "delayMs", delayMs }, { "times", times } });
    }

    // The persistent objects with the room channel, in a first scene of
    // their own; the start-up controller is switched off so it makes no
    // request, and the later scenes are the app's.
    void BootWithRoomChannel()
    {
        SceneRegistry::RegisterAll(engine);
        engine.RegisterScene("Boot", [] {
            GameObject::Create("Preload")->AddComponent<Preload>()->SetEnabled(false);
            PersistentLayout::BuildLoader();
            PersistentLayout::BuildNetworkWatch();
            GameObject::Create("SocketController")->AddComponent<SocketController>();
        });
        engine.LoadScene("Boot");
        driver.Frames(1);
        ASSERT_TRUE(SocketController::Instance());
        ASSERT_TRUE(RunUntil([] { return SocketController::Instance()->Client()->IsConnected(); }));
    }

    // A second device of the demo device's pack; its id.
    std::string SecondDeviceInPack(const std::string& packId)
    {
        auto state = nlohmann::json::parse(Admin("GET", "/state"));
        auto made = nlohmann::json::parse(Admin("POST", "/devices",
            { { "accountId", state["accounts"][0]["accountId"] }, { "name", "Second tablet" }, { "packId", packId } }));
        return made["deviceId"];
    }

    // Closes every dialog and lets their closing clips end.
    void CloseDialogs()
    {
        ModalManager::RemoveAll<Modal>(true);
        driver.Seconds(1.0);
    }

    // The bodies of the open dialogs, oldest first.
    static std::vector<std::string> DialogBodies()
    {
        std::vector<std::string> bodies;
        for (Modal* modal : ModalManager::OpenModals()) {
            if (auto* dialog = dynamic_cast<GenericModal*>(modal))
                bodies.push_back(TextOf(dialog->m_Body));
        }
        return bodies;
    }

    DevServer server;
    LogCapture log;
};

} // namespace pagelift::test
