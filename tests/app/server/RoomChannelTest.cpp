/*
 * Plays one logged-in device against a big screen in the same room of a live devserver. Hand-over
 * answers come back through OnReceiveTexture into times, while operator commands show their effect
 * in the open dialogs, the stored login and the active scene. Delivery takes time, so expected
 * changes are awaited with RunUntil. Where a command for another device must change nothing, a
 * Sentinel answer is sent after it first, so that the check does not pass merely because the
 * command is still on its way.
 */
#include "tests/app/server/BigScreen.h"
#include "tests/app/server/ServerFixture.h"

namespace pagelift::test {
namespace {

// The demo device logged in, its room channel connected and in the room
// beside the room's big screen.
class RoomChannelTest : public ServerTest {
protected:
    // The login comes first because joining sends the stored pack id and device name. The big
    // screen's own announcement is awaited before the device joins, so the second entry in
    // announced can only be the device's and back() is the right one to compare.
    void SetUp() override
    {
        demo = LoginDemo();
        BootWithRoomChannel();
        socket = SocketController::Instance();
        socket->OnReceiveTexture.Add(this, [this](float time) { times.push_back(time); });
        ASSERT_TRUE(RunUntil([this] { return screen.announced.size() == 1; })) << "the big screen is in";
        socket->JoinRoom();
        ASSERT_TRUE(RunUntil([this] { return screen.announced.size() == 2; })) << "the device's join was taken";
        ASSERT_EQ(screen.announced.back(), "Demo tablet");
    }

    // Waits for the answer `time` to reach the device: everything the room
    // sent before it has been handled by then.
    void Sentinel(int time)
    {
        // Counting from the present size lets a test use several sentinels, or one after other
        // answers. The wait ends at the first new answer, and the comparison below then proves it
        // is the one sent here.
        const std::size_t before = times.size();
        screen.Answer(demo.DeviceId, time);
        ASSERT_TRUE(RunUntil([&] { return times.size() > before; }));
        ASSERT_EQ(times.back(), float(time));
    }

    // Returns once the server has accepted the command, which says nothing about the device having
    // handled it. Callers must still wait for the effect, or for a Sentinel if no effect is
    // expected.
    void Operator(const std::string& deviceId, const std::string& command)
    {
        Admin("POST", "/devices/" + deviceId + "/" + command);
    }

    Device demo;
    SocketController* socket = nullptr;
    // Built from the base fixture's server and engine, which are constructed before this member
    // and destroyed after it.
    BigScreen screen { server, engine.Queue() };
    std::vector<float> times;
};

TEST_F(RoomChannelTest, HandOverAnswersReachOnlyTheAddressedDevice)
{
    const std::string other = SecondDeviceInPack(demo.DevicePackId);
    screen.Answer(other, 5);
    screen.Answer(demo.DeviceId, 12);
    screen.Answer(demo.DeviceId, 0);
    // The 5 for the other device was sent first, so had it been delivered here it would stand
    // before 12. The 0 shows that a zero time is passed on like any other value.
    ASSERT_TRUE(RunUntil([&] { return times.size() == 2; }));
    EXPECT_EQ(times, (std::vector<float> { 12.0f, 0.0f }));
    EXPECT_FALSE(log.Contains(demo.Token)) << "the handshake's token is never logged";
}

TEST_F(RoomChannelTest, DisableAndEnableObeyOnlyTheirOwnDevice)
{
    const std::string other = SecondDeviceInPack(demo.DevicePackId);
    Operator(other, "disable");
    Sentinel(1);
    EXPECT_EQ(ModalManager::Count(), 0) << "another device's disable changes nothing here";

    Operator(demo.DeviceId, "disable");
    ASSERT_TRUE(RunUntil([] { return ModalManager::Count() == 1; }));
    EXPECT_EQ(DialogBodies(), (std::vector<std::string> { "Your device has been disabled" }));

    // Puts a second dialog beside the disabled notice. The count of 2 below shows that the other
    // device's enable closed neither, and the device's own enable then has both to close.
    LoadingScene::Instance->DoInternetErrorWhenCheckingToken();
    Operator(other, "enable");
    Sentinel(2);
    EXPECT_EQ(ModalManager::Count(), 2);
    Operator(demo.DeviceId, "enable");
    driver.Seconds(1.0);
    EXPECT_TRUE(RunUntil([] { return ModalManager::Count() == 0; })) << "enabling closes every open dialog";
}

TEST_F(RoomChannelTest, ThemeNoticesFromOthersReloadTheThemeAndTheMenu)
{
    // A theme made by hand, so comparing the pointer tells whether currentTheme was left alone or
    // dropped.
    auto theme = std::make_shared<Theme>();
    theme->themeId = 77;
    GlobalData::Instance().SetCurrentTheme(theme);
    socket->NotifyChangeTheme();
    Sentinel(3);
    EXPECT_EQ(GlobalData::Instance().currentTheme, theme) << "the device's own notice changes nothing";
    EXPECT_NE(engine.ActiveSceneName(), "Menu");

    // The operator's change comes from "another device" of the room.
    auto state = nlohmann::json::parse(Admin("GET", "/state"));
    Admin("POST", "/devices/" + demo.DeviceId + "/theme", { { "theme", state["themes"][0]["themeId"] } });
    // The dropped theme is the first sign of the reload. The scene change comes later, hence the
    // extra second before the active scene is checked.
    ASSERT_TRUE(RunUntil([] { return GlobalData::Instance().currentTheme == nullptr; }));
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
}

TEST_F(RoomChannelTest, TheRoomsLogoutEndsOnlyItsOwnDevicesLogin)
{
    const std::string other = SecondDeviceInPack(demo.DevicePackId);
    Operator(other, "logout");
    Sentinel(4);
    EXPECT_EQ(SettingsStore::Shared().GetString("DeviceId", ""), demo.DeviceId);

    engine.LoadScene("Menu");
    driver.Frames(2);
    // Done before the logout so that it starts from a disabled device in Menu; the checks at the
    // end want no dialog left and the Login scene active.
    LoadingScene::Instance->DoDisableDevice();
    Operator(demo.DeviceId, "logout");
    // The default "x" tells a cleared key from a missing one: a missing key would read as "x" and
    // the wait would fail.
    ASSERT_TRUE(RunUntil([] { return SettingsStore::Shared().GetString("DeviceId", "x").empty(); }));
    EXPECT_EQ(SettingsStore::Shared().GetString("UserToken", "x"), "");
    driver.Seconds(1.0);
    EXPECT_EQ(ModalManager::Count(), 0);
    EXPECT_EQ(engine.ActiveSceneName(), "Login");
}

TEST_F(RoomChannelTest, AfterTheServerRestartsTheDeviceIsBackInItsRoom)
{
    bool dropped = false;
    // The drop has to be seen before waiting for IsConnected, which could otherwise still be true
    // of the old connection.
    socket->Client()->OnDisconnect([&](const std::string&) { dropped = true; });
    server.Restart();
    ASSERT_TRUE(RunUntil([&] { return dropped; }));
    ASSERT_TRUE(RunUntil([&] { return socket->Client()->IsConnected() && screen.client.IsConnected(); }, std::chrono::seconds(15)));
    // Both rejoin by themselves, in either order; an answer only reaches a
    // device in the room, so the big screen asks until one arrives.
    bool answered = false;
    // Twenty tries of 500 ms give the rejoin about ten seconds. More than one 9 may arrive in the
    // end, so only the front of times is checked.
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
        screen.Answer(demo.DeviceId, 9);
        answered = RunUntil([&] { return !times.empty(); }, std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(times.front(), 9.0f);
}

TEST_F(RoomChannelTest, ASecondControllerRemovesItselfAndTheFirstKeepsTheConnection)
{
    GameObject* second = GameObject::Create("SocketController");
    second->AddComponent<SocketController>();
    driver.Frames(2);
    EXPECT_EQ(SocketController::Instance(), socket);
    int live = 0;
    // Instance() alone would not show a second controller that stayed alive, so the live
    // components are counted too.
    for (Component* component : Engine::Current().LiveComponents())
        live += dynamic_cast<SocketController*>(component) ? 1 : 0;
    EXPECT_EQ(live, 1);
    Sentinel(6);
}

} // namespace
} // namespace pagelift::test
