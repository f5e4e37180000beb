/*
 * Follows the wait between sending a scan and the big screen's answer, on a clock the tests
 * advance themselves. A small host component passes frame time to the wait, and the tests start
 * it, deliver an answer time and read the open dialogs as strings. Two timers can run side by
 * side: a 30-second time-out from the start of the scan and a countdown from the answer. The cases
 * cover the countdown ending first, the time-out ending first, and no answer at all.
 */
#include "engine/core/Engine.h"
#include "src/scan/HandOverWait.h"
#include "src/ui/LoadingModal.h"
#include "tests/app/ui/AppUiFixture.h"

namespace pagelift::test {
namespace {

class WaitHost : public Component {
public:
    explicit WaitHost(HandOverWait::Options options)
        : wait(std::move(options))
    {
    }
    HandOverWait wait;

protected:
    // The wait has no clock of its own here; it advances only by the frame time handed over in
    // this call.
    void Update() override { wait.Update(static_cast<float>(Engine::Current().DeltaTime())); }
};

// The wait for the big screen's answer on a manual clock, dialogs and all.
class HandOverWaitTest : public AppUiTest {
protected:
    HandOverWaitTest()
    {
        BootWithoutServer();
        host = GameObject::Create("Controller")->AddComponent<WaitHost>(HandOverWait::Options {
            // The first callback counts closings of the success dialog by its button, the second
            // counts frames spent waiting.
            [this] { ++afterDialog; }, ButtonColor::Success, [this] { ++waitingFrames; } });
        driver.Frames(1);
    }

    // What the open dialogs show, oldest first: "Title|Body" or "Loading|Body".
    static std::vector<std::string> Dialogs()
    {
        std::vector<std::string> shown;
        // Dialogs of other types are left out of the result.
        for (Modal* modal : ModalManager::OpenModals()) {
            if (auto* generic = dynamic_cast<GenericModal*>(modal))
                shown.push_back(TextOf(generic->m_Title) + "|" + TextOf(generic->m_Body));
            else if (auto* loading = dynamic_cast<LoadingModal*>(modal))
                shown.push_back("Loading|" + TextOf(loading->m_Body));
        }
        return shown;
    }

    // Clearing the flag is what starts the wait; the flag turns true again on success or time-out.
    void StartScan() { host->wait.SetIsScanable(false); }
    // Zero means success now, a positive time starts a countdown of that many seconds, and a
    // negative one is ignored.
    void Answer(float time) { host->wait.OnReceiveTexture(*host, time); }

    static std::string Success() { return "Notice|" + LocalizationManager::Localize("Successfully sent model."); }
    static std::string Sending() { return "Loading|" + HandOverWait::SendingText(); }
    static std::string Timeout() { return std::string("Error|") + HandOverWait::TimeoutBody; }
    static std::string Countdown(int s) { return "Loading|" + HandOverWait::CountdownText(static_cast<float>(s)); }

    WaitHost* host = nullptr;
    int afterDialog = 0;
    int waitingFrames = 0;
};

TEST_F(HandOverWaitTest, AnAnswerOfZeroShowsSuccessAtOnceAndTheSendingDialogGoes)
{
    StartScan();
    driver.Seconds(1.0);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Sending() });
    EXPECT_GT(waitingFrames, 25) << "the scene's own wait step runs every frame";
    EXPECT_EQ(HandOverWait::SendingText(), "Sending... \n Please wait…");
    Answer(0);
    EXPECT_TRUE(host->wait.IsScanable());
    // Only the newest dialog is compared, because the sending dialog may still be closing; a
    // second later it must be gone.
    EXPECT_EQ(Dialogs().back(), Success());
    driver.Seconds(1.0);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Success() }) << "the sending dialog closed";
    EXPECT_EQ(NewestDialog()->m_Buttons.size() >= 1, true);
    EXPECT_EQ(afterDialog, 0);
    ASSERT_TRUE(driver.Click(NewestDialog()->m_Buttons[0]->GetGameObject().Name()));
    // The callback has run by the time the click returns, before the dialog has had its second to
    // disappear.
    EXPECT_EQ(afterDialog, 1);
    driver.Seconds(1.0);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(HandOverWaitTest, AnAnswerOfTwelveCountsDownThenShowsSuccessWhileTheTimeOutKeepsCounting)
{
    StartScan();
    driver.Frames(1);
    Answer(12);
    std::vector<std::string> countdown;
    for (int second = 12; second >= 1; --second) {
        // Sampling half a second into each step avoids the moment the number changes. With 11.5
        // seconds left the text says 12, so the remaining time is rounded up.
        driver.Seconds(0.5);
        EXPECT_EQ(Dialogs(), (std::vector<std::string> { Sending(), Countdown(second) })) << second;
        driver.Seconds(0.5);
    }
    // The time-out runs down from 30, so after 12 seconds about 18 remain, below the limit of
    // 18.5.
    EXPECT_LT(host->wait.ScanTimer(), 30.0f - 11.5f) << "the time-out went on counting";
    driver.Seconds(0.5);
    EXPECT_TRUE(host->wait.IsScanable());
    driver.Seconds(0.5);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Success() });
    EXPECT_EQ(HandOverWait::CountdownText(12), "Please wait \n Your model appears in 12 seconds.");
}

TEST_F(HandOverWaitTest, AnAnswerOfFortyMeetsTheTimeOutFirstAndStillEndsWithSuccess)
{
    StartScan();
    driver.Seconds(5.0);
    Answer(40);
    // Brings the total to 29.8 seconds, just short of the time-out; the next 0.4 seconds cross it.
    driver.Seconds(24.8);
    EXPECT_FALSE(host->wait.IsScanable());
    driver.Seconds(0.4);
    EXPECT_TRUE(host->wait.IsScanable()) << "30 s after the scan started";
    driver.Seconds(0.5);
    const std::vector<std::string> atTimeout = Dialogs();
    ASSERT_EQ(atTimeout.size(), 2u);
    EXPECT_EQ(atTimeout[0].rfind("Loading|", 0), 0u) << "the countdown goes on";
    EXPECT_EQ(atTimeout[1], Timeout());
    // Now 44.7 seconds in. The countdown began at 5 and lasts 40, so it is still open and ends at
    // 45.
    driver.Seconds(14.0);
    EXPECT_EQ(Dialogs()[0].rfind("Loading|", 0), 0u);
    driver.Seconds(2.5);
    // The time-out dialog comes first because it opened earlier and nobody closed it.
    EXPECT_EQ(Dialogs(), (std::vector<std::string> { Timeout(), Success() }));
}

TEST_F(HandOverWaitTest, WithoutAnAnswerOneTimeOutDialogEvenAfterASecondWait)
{
    StartScan();
    driver.Seconds(29.9);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Sending() });
    driver.Seconds(0.2);
    driver.Seconds(0.5);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Timeout() });
    EXPECT_TRUE(host->wait.IsScanable());
    // Starts a second wait with the first time-out dialog still open; when this wait runs out too,
    // the list must stay at one entry.
    StartScan();
    driver.Seconds(31.0);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Timeout() }) << "no second time-out dialog over the open one";
    Answer(-1);
    driver.Frames(2);
    EXPECT_EQ(Dialogs(), std::vector<std::string> { Timeout() }) << "a negative time does nothing";
    // The timer is back at its full value after a time-out, and the negative answer has not
    // disturbed it.
    EXPECT_EQ(host->wait.ScanTimer(), 30.0f);
}

} // namespace
} // namespace pagelift::test
