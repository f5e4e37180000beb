#include "tests/e2e/DrillFixture.h"
#include "engine/net/SocketIoClient.h"
#include "src/server/SocketController.h"

#include <csignal>

namespace pagelift::test {
namespace {

using DrillServerRestart = DrillTest;

// The venue's server dies under an open scan scene and comes back on the
// same address and data: the device finds its room again by itself, and the
// visitor's next scan reaches the big screen as if nothing had happened.
TEST_F(DrillServerRestart, TheRoomIsJoinedAgainAndTheNextScanReachesTheBigScreen)
{
    StoreDemoLogin();
    StartBigScreen();
    StartToMenu();
    StartScanning();
    ASSERT_TRUE(ScanAndSend()) << Scene();
    ExpectCapturedPage(NextReceived(), "dog");
    ASSERT_TRUE(CloseNewestDialog());

    server.Process().Signal(SIGKILL);
    const SocketIoClient& socket = *SocketController::Instance()->Client();
    ASSERT_TRUE(RunUntil([&] { return !socket.IsConnected(); })) << "the room channel saw the server go";
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
    EXPECT_EQ(ModalManager::Count(), 0) << Scene();

    server.Restart();
    bigScreen->WaitForLine("big screen in room");
    ASSERT_TRUE(RunUntil([&] { return socket.IsConnected(); }, Patience)) << "reconnected by itself";
    EXPECT_TRUE(ScanAndSend()) << Scene();
    ExpectCapturedPage(NextReceived(), "dog");
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
}

} // namespace
} // namespace pagelift::test
