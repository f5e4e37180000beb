#include "engine/net/SocketIoClient.h"
#include "engine/platform/Input.h"
#include "engine/ui/Image.h"
#include "src/server/SocketController.h"
#include "tests/app/scan/JpegInspect.h"
#include "tests/app/scan/ModelSceneFixture.h"
#include "tests/app/scan/ScanServer.h"
#include "tests/support/NodeProcess.h"

namespace pagelift::test {
namespace {

// The model scene logged in against the devserver, in the demo device's
// room, with the command-line big screen answering at once in the same room.
// The dog has five samples and the cat two.
class ModelHandOverTest : public ModelSceneTest {
protected:
    ModelHandOverTest()
    {
        DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt);
        login = ScanServer::LoginDemoDeviceRecord(server);
        ScanServer::StoreLogin(login);
        UseSamples({ { "dog", 5 }, { "cat", 2 } });
    }

    void OpenInRoom(bool withBigScreen = true)
    {
        if (withBigScreen)
            bigScreen = server.StartBigScreen({ "--delay", "50", "--time", "0" });
        OpenModelScene([this] {
            GameObject::Create("SocketController")->AddComponent<SocketController>();
            ASSERT_TRUE(RunUntil([] {
                const SocketIoClient* client = SocketController::Instance()->Client();
                return client && client->IsConnected();
            }));
            const auto joined = ScanServer::JoinRoom(login.name);
            ASSERT_TRUE(RunUntil([&] { return *joined; }));
        });
    }

    // The file of the next hand-over the big screen has received, for `model`.
    std::vector<std::uint8_t> NextReceived(const std::string& model)
    {
        const std::string line = bigScreen->WaitForLine("big screen received");
        EXPECT_NE(line.find("received " + model + " from " + login.name), std::string::npos) << line;
        long status = 0;
        std::vector<std::uint8_t> file = ScanServer::Get(line.substr(line.rfind(' ') + 1), &status);
        EXPECT_EQ(status, 200);
        return file;
    }

    // Whether `file` is sample `n` of `model`, encoded at quality 75.
    static bool IsSample(const std::vector<std::uint8_t>& file, const std::string& model, int n)
    {
        const JpegLayout layout = InspectJpeg(file);
        const auto decoded = ImageCodec::DecodeJpeg(file);
        return layout.baseline && layout.quantTables[0] == ScaledStandardTable(false, 75)
            && layout.quantTables[1] == ScaledStandardTable(true, 75) && decoded
            && MeanChannelDifference(*decoded, SampleOf(model, n).SampleTexture->Pixels()) < 3.0;
    }

    static bool SuccessShown() { return DialogShown("Notice", LocalizationManager::Localize("Successfully sent model.")); }

    // The dialog's one button has the picture of `color`; pressing it closes the dialog.
    void CloseWith(ButtonColor color)
    {
        const GenericModal& dialog = *NewestDialog();
        const auto buttons = ShownButtons(dialog);
        ASSERT_EQ(buttons.size(), 1u);
        const auto& backgrounds = dialog.m_ButtonBackgrounds;
        const auto background = std::find_if(backgrounds.begin(), backgrounds.end(), [&](const auto& b) { return b.Color == color; });
        ASSERT_NE(background, backgrounds.end());
        EXPECT_EQ(dialog.m_Buttons[0]->GetGameObject().GetComponent<Image>()->sprite, background->Sprite);
        Ref<GameObject> window = &dialog.GetGameObject();
        ASSERT_TRUE(driver.Click(buttons[0].name));
        ASSERT_TRUE(RunUntil([&] { return !window; }));
    }

    void Tap(std::string_view name)
    {
        const glm::vec2 at = *driver.ScreenCentre(name);
        Input::Instance().PushPointer({ PointerEvent::Type::Down, 0, at });
        Input::Instance().PushPointer({ PointerEvent::Type::Up, 0, at });
    }

    DevServer server;
    ScanServer::Login login;
    std::unique_ptr<NodeProcess> bigScreen;
};

TEST_F(ModelHandOverTest, TheChosenSampleIsSentAndAModelChangeSendsItsFirstSample)
{
    OpenInRoom();
    ASSERT_TRUE(driver.Click(ScrollSampleTexture::ItemName(4)));
    ASSERT_TRUE(driver.Click("ButtonSend"));
    EXPECT_FALSE(Controller().IsScanable());
    EXPECT_TRUE(Shown("ButtonSend")) << "send stays during the wait";
    ASSERT_TRUE(RunUntil([&] { return SuccessShown(); }));
    EXPECT_TRUE(Controller().IsScanable());
    EXPECT_TRUE(IsSample(NextReceived("dog"), "dog", 4));
    CloseWith(ButtonColor::Close);

    ASSERT_TRUE(driver.Click(ScrollSampleTexture::ItemName(1)));
    ASSERT_TRUE(driver.Click("ButtonNext"));
    ASSERT_TRUE(driver.Click("ButtonSend"));
    ASSERT_TRUE(RunUntil([&] { return SuccessShown(); }));
    EXPECT_TRUE(IsSample(NextReceived("cat"), "cat", 0));
}

// Send, the fifth sample, send again, faster than a frame: the second press
// falls in the wait of the first, and both go up in the order pressed.
TEST_F(ModelHandOverTest, TwoSendsInOneWaitAreTwoHandOversInTheirOrder)
{
    // The first sample is large, so that its encoding ends last.
    SampleOf("dog", 0).SampleTexture->SetPixels(Bitmap(2400, 1600, Colour(0, 0)));
    OpenInRoom();
    Tap("ButtonSend");
    Tap(ScrollSampleTexture::ItemName(4));
    Tap("ButtonSend");
    driver.Frames(1);
    EXPECT_FALSE(Controller().IsScanable());
    ASSERT_TRUE(RunUntil([&] { return ModalManager::Count() == 2 && SuccessShown(); })) << "a success dialog per hand-over";
    EXPECT_TRUE(Controller().IsScanable());
    EXPECT_TRUE(IsSample(NextReceived("dog"), "dog", 0));
    EXPECT_TRUE(IsSample(NextReceived("dog"), "dog", 4));
}

TEST_F(ModelHandOverTest, WithoutAnAnswerTheTimeOutSaysTheBigScreenDoesNotRespond)
{
    OpenInRoom(false);
    ASSERT_TRUE(driver.Click("ButtonSend"));
    ASSERT_TRUE(RunUntil([&] { return !Controller().Uploads().IsScanning(); }));
    ASSERT_TRUE(RunUntil([] { return ModalManager::Count() == 1; })) << "the sending dialog";
    driver.Seconds(28.0);
    EXPECT_FALSE(Controller().IsScanable());
    driver.Seconds(2.5);
    ASSERT_TRUE(DialogShown("Error", HandOverWait::TimeoutBody));
    EXPECT_TRUE(Controller().IsScanable());
    CloseWith(ButtonColor::No);
    EXPECT_EQ(ModalManager::Count(), 0) << "the sending dialog went with the wait";
}

// The room tells a device at once that it was disabled; after that warning
// is closed, the token check at send tells it again and nothing goes up.
TEST_F(ModelHandOverTest, ADisabledDeviceGetsItsWarningAndSendsNothing)
{
    OpenInRoom(false);
    ScanServer::Admin(server, "devices/" + login.deviceId + "/disable");
    ASSERT_TRUE(CloseOnceShown("Warning", "Your device has been disabled"));

    ASSERT_TRUE(driver.Click("ButtonSend"));
    EXPECT_TRUE(DialogShown("Warning", "Your device has been disabled"));
    driver.Frames(3);
    EXPECT_TRUE(Controller().IsScanable());
    EXPECT_EQ(ModalManager::Count(), 1);
    EXPECT_FALSE(Controller().Uploads().IsScanning());
}

} // namespace
} // namespace pagelift::test
