#include "tests/app/content/ThemeScreensFixture.h"
#include "engine/ui/Image.h"
#include "src/content/DisplayPagingDot.h"
#include "src/ui/LoadingModal.h"

#include <nlohmann/json.hpp>

namespace pagelift::test {
namespace {

// A theme change from the selection scene, with the dialogs answered as a
// visitor would: the bodies of every dialog that opened on the way are kept.
class ThemeChangeTest : public ThemeScreensTest {
protected:
    enum class Download { Accept, Refuse };

    // Presses the tile, says "Yes", and answers the permission dialog if
    // one comes; runs until the chain has ended (no loading dialog left).
    void Change(int themeId, Download answer)
    {
        ThemeItem* tile = Tile(themeId);
        ASSERT_TRUE(tile);
        tile->btnSelect->Press();
        ASSERT_EQ(NewestBody(), "Do you want to change to this theme?");
        ASSERT_TRUE(PressDialogButton(1));
        auto loadingOpen = [] {
            for (Modal* modal : ModalManager::OpenModals()) {
                if (dynamic_cast<LoadingModal*>(modal))
                    return true;
            }
            return false;
        };
        bool asked = false;
        ASSERT_TRUE(RunUntil([&] {
            Watch();
            if (!asked && NewestBody().starts_with("The app requires updates")) {
                asked = true;
                PressDialogButton(answer == Download::Accept ? 1 : 0);
            }
            return !loadingOpen() && ModalManager::Count() <= 1 && !(NewestDialog() && NewestBody().starts_with("The app"));
        }, std::chrono::seconds(30)));
        driver.Seconds(0.5);
        Watch();
    }

    void Watch()
    {
        for (Modal* modal : ModalManager::OpenModals()) {
            std::string body;
            if (auto* dialog = dynamic_cast<GenericModal*>(modal))
                body = TextOf(dialog->m_Body);
            else if (auto* loading = dynamic_cast<LoadingModal*>(modal))
                body = TextOf(loading->m_Body);
            if (seen.empty() || seen.back() != body)
                seen.push_back(body);
        }
    }

    bool Saw(std::string_view fragment) const
    {
        for (const std::string& body : seen) {
            if (body.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> seen;
};

TEST_F(ThemeChangeTest, MissingFilesAcceptedAreFetchedAndTheRoomIsTold)
{
    Boot(true);
    // The pack's other device, listening in the same room.
    SocketIoClient other(server.BaseUrl() + "/socket.io/", engine.Queue());
    other.SetExtraHeaders({ { "Authorization", "Bearer " + SecondDeviceToken() } });
    std::vector<std::string> notices;
    other.On("GetNotifyChangeTheme", [&](const SocketIoArgs& args) { notices.push_back(args.empty() ? "" : args[0].Text()); });
    other.OnConnect([&] {
        other.Emit("JoinRoom", { SocketIoValue(nlohmann::json { { "roomName", device.DevicePackId }, { "deviceName", "Other" } }.dump()) });
    });
    other.Open();
    ASSERT_TRUE(Open("SelectTheme"));

    Change(Garden, Download::Accept);
    EXPECT_TRUE(Saw("The app requires updates"));
    EXPECT_EQ(NewestBody(), "Theme changed.");
    EXPECT_EQ(ServerTheme(), Garden);
    EXPECT_EQ(GlobalData::Instance().CurrentTheme()->themeId, Garden);
    EXPECT_TRUE(std::filesystem::exists(BundleVersionChecker::ThemeFolder(Garden) / "database.xml"));
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, Garden);
    EXPECT_FALSE(BundleManager::UISprites.empty());
    EXPECT_TRUE(Tile(Garden)->imgStick->ActiveSelf()) << "the tick moves to the new theme";
    EXPECT_FALSE(Tile(Animals)->imgStick->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !notices.empty(); }));
    EXPECT_NE(notices.front().find(device.DeviceId), std::string::npos) << notices.front();
    other.Close();
}

TEST_F(ThemeChangeTest, MissingFilesRefusedLeaveEverythingAsItWas)
{
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    Change(Garden, Download::Refuse);
    EXPECT_TRUE(Saw("The app requires updates"));
    EXPECT_FALSE(Saw("Theme changed."));
    EXPECT_EQ(DownloadFileHandler::Instance()->AdditionalResourceCount(), 0);
    EXPECT_EQ(ServerTheme(), Animals);
    EXPECT_FALSE(std::filesystem::exists(BundleVersionChecker::ThemeFolder(Garden) / "database.xml"));
    EXPECT_TRUE(Tile(Animals)->imgStick->ActiveSelf());
    EXPECT_EQ(ModalManager::Count(), 0);
}

TEST_F(ThemeChangeTest, ATargetWithCompleteContentChangesWithoutAskingAndSaysSo)
{
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    Change(Garden, Download::Accept);
    CloseDialogs();
    Change(Animals, Download::Accept);
    CloseDialogs();
    seen.clear();
    Change(Garden, Download::Refuse);
    EXPECT_FALSE(Saw("The app requires updates")) << "nothing to fetch, nothing to ask";
    EXPECT_TRUE(Saw("Changing theme"));
    EXPECT_EQ(NewestBody(), "Theme changed.");
    EXPECT_EQ(ServerTheme(), Garden);
}

TEST_F(ThemeChangeTest, ADisabledDeviceGetsItsDialogAndNoChange)
{
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    Admin("POST", "/devices/" + device.DeviceId + "/disable");
    Tile(Garden)->btnSelect->Press();
    ASSERT_TRUE(PressDialogButton(1));
    driver.Frames(2);
    EXPECT_EQ(NewestBody(), "Your device has been disabled");
    EXPECT_EQ(ServerTheme(), Animals);
}

TEST_F(ThemeChangeTest, APreviewOfAnotherThemeRefusedStaysInTheSelection)
{
    GameConfigStatic::config.Config_PreviewInGame = 1;
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    ThemeItem* garden = Tile(Garden);
    garden->PreviewTheme();
    ASSERT_EQ(NewestBody(), "Do you want to preview this theme?");
    ASSERT_TRUE(PressDialogButton(1));
    ASSERT_TRUE(RunUntil([&] { return NewestBody().starts_with("The app requires updates"); }));
    ASSERT_TRUE(PressDialogButton(0));
    driver.Seconds(2.0);
    EXPECT_EQ(engine.ActiveSceneName(), "SelectTheme");
    EXPECT_EQ(ServerTheme(), Animals);
}

} // namespace
} // namespace pagelift::test
