#include "tests/e2e/DrillFixture.h"

namespace pagelift::test {
namespace {

using DrillBigScreenTimeout = DrillTest;

// No big screen in the room: the scan is uploaded and announced, nobody
// answers, and 30 seconds after the press the visitor is told that the TV
// Application does not respond. Closing that dialog makes the scene ready
// again, and once the big screen runs the next scan reaches it.
TEST_F(DrillBigScreenTimeout, TheVisitorIsToldAfter30SecondsThenTheNextScanReachesTheBigScreen)
{
    StoreDemoLogin();
    StartToMenu();
    StartScanning();
    ASSERT_TRUE(RunUntil([] { return !AppController::Instance()->CurrentModel.empty(); }, Patience));
    ASSERT_TRUE(driver.Click("ButtonScan"));
    const double pressed = clock.Now();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Upload complete!"); }, Patience)) << Scene();

    WaitFor(29.0 - (clock.Now() - pressed));
    EXPECT_EQ(Shown(), std::vector<std::string> { HandOverWait::SendingText() }) << "still sending at 29 s";
    EXPECT_FALSE(UiDriver::Find("ButtonScan"));
    WaitFor(1.1);
    EXPECT_EQ(NewestTitle(), "Error");
    EXPECT_EQ(NewestBody(), HandOverWait::TimeoutBody);
    WaitFor(1.0);
    ASSERT_EQ(Shown(), std::vector<std::string> { HandOverWait::TimeoutBody }) << "the sending dialog made way";
    EXPECT_TRUE(OneButton());
    EXPECT_TRUE(AppController::Instance()->IsScanable());
    EXPECT_FALSE(Tracker().IsActive()) << "the tracker waits for the dialog to close";

    ASSERT_TRUE(CloseNewestDialog());
    WaitFor(1.5);
    EXPECT_TRUE(Tracker().IsActive()) << "2 s after the dialog closed";
    EXPECT_TRUE(UiDriver::Find("ButtonScan"));

    StartBigScreen();
    ASSERT_TRUE(ScanAndSend()) << Scene();
    ExpectCapturedPage(NextReceived(), "dog");
}

} // namespace
} // namespace pagelift::test
