/*
 * Runs a scan from the button press to the file the big screen is told of, with a devserver and,
 * where an answer is needed, a big screen process. The constructor points the app at the server
 * and stores a login; OpenInRoom then connects the socket, joins the room and waits for a page to
 * be recognised. App().IsScanable() marks the wait: it turns false at the press and true again on
 * success or time-out.
 */
#include "engine/net/SocketIoClient.h"
#include "src/server/SocketController.h"
#include "tests/app/scan/JpegInspect.h"
#include "tests/app/scan/ScanSceneFixture.h"
#include "tests/app/scan/ScanServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NodeProcess.h"

namespace pagelift::test {
namespace {

// The whole hand-over: the scan scene logged in against the devserver, in
// the demo device's room, with the command-line big screen in the same room.
class ScanHandOverTest : public ScanSceneTest {
protected:
    ScanHandOverTest()
    {
        DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
        login = ScanServer::LoginDemoDeviceRecord(server);
        ScanServer::StoreLogin(login);
    }

    // The order matters: the socket has to be connected before the room is joined, and the join
    // has to be confirmed before the scene goes on. The wait for the dog at the end makes sure
    // there is a model to send when a test presses the button.
    void OpenInRoom()
    {
        OpenScanScene([this] {
            GameObject::Create("SocketController")->AddComponent<SocketController>();
            ASSERT_TRUE(RunUntil([] {
                const SocketIoClient* client = SocketController::Instance()->Client();
                return client && client->IsConnected();
            }));
            const auto joined = ScanServer::JoinRoom(login.name);
            ASSERT_TRUE(RunUntil([&] { return *joined; }));
        });
        ASSERT_TRUE(RunUntilShown("dog"));
    }

    void StartBigScreen(int time)
    {
        bigScreen = server.StartBigScreen({ "--delay", "50", "--time", std::to_string(time) });
    }

    // The URL of the next hand-over the big screen receives, for `model`.
    std::string NextReceived(const std::string& model)
    {
        const std::string line = bigScreen->WaitForLine("big screen received");
        EXPECT_NE(line.find("received " + model + " from " + login.name), std::string::npos) << line;
        // The URL is the last word of the line. Without a space rfind gives npos, npos + 1 wraps
        // to 0 and the whole line is returned.
        return line.substr(line.rfind(' ') + 1);
    }

    static bool SuccessShown() { return DialogShown("Notice", LocalizationManager::Localize("Successfully sent model.")); }

    PanelScan& Panel() const { return *UiDriver::Find("PanelScan")->GetComponent<PanelScan>(); }
    ObjectTracker& Tracker() const { return ArCameraBehaviour::Instance()->Tracker(); }

    // Members are destroyed in reverse order, so the big screen's process goes before the server
    // it talks to.
    DevServer server;
    ScanServer::Login login;
    std::unique_ptr<NodeProcess> bigScreen;
};

TEST_F(ScanHandOverTest, AScanReachesTheBigScreenAsTheCapturedPageInJpeg)
{
    StartBigScreen(0);
    OpenInRoom();
    ASSERT_TRUE(driver.Click("ButtonScan"));
    EXPECT_FALSE(App().IsScanable());
    driver.Frames(1);
    EXPECT_FALSE(UiDriver::Find("ButtonScan")) << "the scan button hides during the wait";
    ASSERT_TRUE(RunUntil([&] { return SuccessShown(); }));
    const std::string url = NextReceived("dog");
    EXPECT_FALSE(Tracker().IsActive()) << "stopped while the hand-over was pending";

    long status = 0;
    const std::vector<std::uint8_t> file = ScanServer::Get(url, &status);
    ASSERT_EQ(status, 200);
    const JpegLayout layout = InspectJpeg(file);
    EXPECT_TRUE(layout.jfif && layout.baseline);
    EXPECT_EQ(layout.width, 512);
    EXPECT_EQ(layout.height, 362);
    ASSERT_EQ(layout.components.size(), 3u);
    // Sampling factors run from 1 to 4, so 11 can only be 1 x 1, full colour resolution; 2 x 2
    // would give 22.
    for (const auto& component : layout.components)
        EXPECT_EQ(component.h * 10 + component.v, 11);
    EXPECT_EQ(layout.quantTables[0], ScaledStandardTable(false, 75));
    EXPECT_EQ(layout.quantTables[1], ScaledStandardTable(true, 75));
    const auto decoded = ImageCodec::DecodeJpeg(file);
    ASSERT_TRUE(decoded);
    // The panel still holds the picture of this scan, because tracking has not resumed. JPEG is
    // lossy, hence a mean difference and not equality.
    EXPECT_LT(MeanChannelDifference(*decoded, Panel().Texture()->Pixels()), 4.0) << "the frozen capture, top row first";

    driver.Seconds(1.0);
    EXPECT_EQ(ModalManager::Count(), 1) << "the sending dialog has gone";
    ASSERT_TRUE(driver.Click(NewestDialog()->m_Buttons[0]->GetGameObject().Name()));
    // The two waits bracket the delay of 2 s: still stopped at 1.8 s, running again at 2.2 s.
    driver.Seconds(1.8);
    EXPECT_FALSE(Tracker().IsActive());
    driver.Seconds(0.4);
    EXPECT_TRUE(Tracker().IsActive()) << "2 s after the dialog closed";

    // A second scan goes the same way, with the model shown at the press.
    ASSERT_TRUE(RunUntil([&] { return !App().CurrentModel.empty(); }));
    // Kept before the press, since the tracker may show another model by the time the hand-over
    // arrives.
    const std::string model = App().CurrentModel;
    ASSERT_TRUE(driver.Click("ButtonScan"));
    // Waiting for the flag to fall first keeps the next wait from passing before the scan has
    // begun.
    ASSERT_TRUE(RunUntil([&] { return !App().IsScanable(); }));
    ASSERT_TRUE(RunUntil([&] { return App().IsScanable(); }));
    const std::string second = NextReceived(model);
    EXPECT_NE(second, url);
}

// A failed upload does not end the wait. The scene is still locked 27 s after the failure was
// logged, and only the time-out, within the next 3.5 s, unlocks it and shows the error dialog.
TEST_F(ScanHandOverTest, AFailedUploadIsLoggedOnceAndTheTimeOutTellsTheVisitor)
{
    StartBigScreen(0);
    OpenInRoom();
    ScanServer::SetFault(server, ScanUploader::UploadPath, "error", 1);
    LogCapture log;
    ASSERT_TRUE(driver.Click("ButtonScan"));
    ASSERT_TRUE(RunUntil([&] { return !Panel().Uploads().IsScanning() && log.Contains("[ScanUploader] C_SendTexture"); }));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("500"));
    driver.Seconds(27.0);
    EXPECT_FALSE(App().IsScanable());
    driver.Seconds(3.5);
    ASSERT_TRUE(App().IsScanable());
    const GenericModal* dialog = NewestDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(dialog->m_Title), "Error");
    EXPECT_EQ(TextOf(dialog->m_Body), HandOverWait::TimeoutBody);
}

// The room tells a device at once that it was disabled; after that warning
// is closed, the token check at the press tells it again and nothing goes up.
TEST_F(ScanHandOverTest, ADisabledDeviceGetsItsWarningAndSendsNothing)
{
    OpenInRoom();
    ScanServer::Admin(server, "devices/" + login.deviceId + "/disable");
    // The first warning has to be closed here, or the count of 1 below could not tell a new
    // warning from the old one.
    ASSERT_TRUE(CloseOnceShown("Warning", "Your device has been disabled"));

    ASSERT_TRUE(driver.Click("ButtonScan"));
    EXPECT_TRUE(DialogShown("Warning", "Your device has been disabled"));
    // A few frames in which an upload could begin, so that finding none is a real result.
    driver.Frames(3);
    EXPECT_TRUE(App().IsScanable());
    EXPECT_EQ(ModalManager::Count(), 1);
    EXPECT_FALSE(Panel().Uploads().IsScanning());
}

} // namespace
} // namespace pagelift::test
