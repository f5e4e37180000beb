#pragma once

#include "tests/app/server/ServerFixture.h"
#include "tests/support/TempDir.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/net/SocketIoClient.h"
#include "src/content/BundleManager.h"
#include "src/content/BundleVersionChecker.h"
#include "src/content/DownloadFileHandler.h"
#include "src/content/ThemeItem.h"
#include "src/content/ThemeScrollview.h"
#include "src/scenes/PersistentLayout.h"
#include "src/server/SocketController.h"
#include "src/shell/GameConfig.h"
#include "src/ui/Subject.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pagelift::test {

// The theme screens against a devserver that serves the two generated
// sample themes ("animals", id 1, current at first; "garden", id 2), with
// the persistent objects of the first scene (the start-up controller with
// its music player, the loader, and on request the room channel) and the
// app's scenes registered, on the null audio device.
class ThemeScreensTest : public ServerTest {
protected:
    static constexpr int Animals = 1;
    static constexpr int Garden = 2;

    static void SetUpTestSuite()
    {
        themes = new TempDir();
        const std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + themes->Path().string()
            + "' --no-speech > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static void TearDownTestSuite()
    {
        delete themes;
        themes = nullptr;
    }

    ThemeScreensTest()
        : ServerTest(DevServer::Options { themes->Path() })
    {
        DeploymentSettings::Override(server.BaseUrl(), server.BaseUrl() + "/socket.io/", std::nullopt);
        ConfigScript::Reset();
        AudioDevice::Install(std::make_unique<NullAudioDevice>(clock));
    }

    // The first scene's persistent objects, without the configuration read;
    // with `room`, the room channel too, joined once connected.
    void Boot(bool room = false)
    {
        device = LoginDemo();
        SceneRegistry::RegisterAll(engine);
        engine.RegisterScene("Bare", [room] {
            auto* preload = GameObject::Create("Preload")->AddComponent<Preload>();
            preload->SetEnabled(false);
            PersistentLayout::BuildBackgroundMusic(*preload);
            PersistentLayout::BuildLoader();
            if (room)
                GameObject::Create("SocketController")->AddComponent<SocketController>();
        });
        engine.LoadScene("Bare");
        driver.Frames(1);
        if (room) {
            ASSERT_TRUE(RunUntil([] { return SocketController::Instance()->Client()->IsConnected(); }));
            SocketController::Instance()->JoinRoom();
        }
    }

    // Opens a scene through the loader and runs until it has lowered the
    // loading panel or a dialog asks something.
    bool Open(const std::string& scene)
    {
        LoadingScene::Instance->LoadScene(scene);
        return Settle(scene);
    }

    bool Settle(const std::string& scene)
    {
        // Generous: the machine may be busy, and the menu fetches a theme's content.
        return RunUntil([&] {
            return engine.ActiveSceneName() == scene && (!LoadingScene::Instance->PanelShown() || ModalManager::Count() > 0);
        }, std::chrono::seconds(30));
    }

    // Presses a button of the newest dialog by its slot.
    bool PressDialogButton(std::size_t slot)
    {
        GenericModal* dialog = NewestDialog();
        if (!dialog || slot >= dialog->m_Buttons.size())
            return false;
        dialog->m_Buttons[slot]->Press();
        driver.Frames(1);
        return true;
    }

    std::string NewestBody() const
    {
        GenericModal* dialog = NewestDialog();
        return dialog ? TextOf(dialog->m_Body) : std::string();
    }

    static ThemeScrollview* List()
    {
        GameObject* list = UiDriver::Find("ThemeList");
        return list ? list->GetComponent<ThemeScrollview>() : nullptr;
    }

    static ThemeItem* Tile(int themeId)
    {
        ThemeScrollview* list = List();
        if (!list)
            return nullptr;
        for (const auto& tile : list->themeItems) {
            if (tile && tile->ThemeId == themeId)
                return tile.Get();
        }
        return nullptr;
    }

    // Another device in the demo device's pack, logged in: its token.
    std::string SecondDeviceToken()
    {
        // The demo account is the server's only one.
        const auto account = nlohmann::json::parse(Admin("GET", "/state"))["accounts"][0]["accountId"];
        auto created = nlohmann::json::parse(Admin("POST", "/devices",
            { { "accountId", account }, { "name", "Other tablet" }, { "packId", device.DevicePackId } }));
        const std::string code = "OTHERTABLET1";
        Admin("POST", "/devices/" + created["deviceId"].get<std::string>() + "/code", { { "code", code } });
        WebRequest request(server.BaseUrl() + "/api/auth/logindevice", "POST");
        request.AddField("code", code);
        Finish(request);
        return nlohmann::json::parse(request.Text())["data"]["device"]["token"].get<std::string>();
    }

    // The theme the server holds for the device's pack.
    int ServerTheme()
    {
        auto state = nlohmann::json::parse(Admin("GET", "/state"));
        for (const auto& entry : state["devices"]) {
            if (entry["deviceId"] == device.DeviceId)
                return entry["currentThemeId"].is_null() ? 0 : entry["currentThemeId"].get<int>();
        }
        return -1;
    }

    static inline TempDir* themes = nullptr;
    Device device;
};

} // namespace pagelift::test
