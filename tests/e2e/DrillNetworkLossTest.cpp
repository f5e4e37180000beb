#include "tests/e2e/DrillFixture.h"

namespace pagelift::test {
namespace {

// The device loses its network and gets it back, twice: in the menu and in
// the scan scene. Each outage tells the visitor once and shows the network
// icon while it lasts; afterwards the app goes on as before.
class DrillNetworkLoss : public DrillTest {
protected:
    static bool IconShown() { return LoadingScene::Instance->NetworkIcon->ActiveSelf(); }

    void LoseNetwork()
    {
        Application::SetReachabilityOverride(NetworkReachability::NotReachable);
        driver.Seconds(2.0);
    }
    void RegainNetwork()
    {
        Application::SetReachabilityOverride(NetworkReachability::ViaCarrierDataNetwork);
        driver.Frames(1);
    }

    // What the visitor sees during an outage: one notice, however long it lasts.
    void ExpectOneNotice(const std::string& where)
    {
        EXPECT_EQ(Shown(), std::vector<std::string> { LocalizationManager::Localize(CheckingNetwork::NoNetworkPhrase) })
            << where;
        EXPECT_EQ(NewestTitle(), "Notice") << where;
        EXPECT_TRUE(OneButton()) << where;
        EXPECT_TRUE(IconShown()) << where;
    }
};

TEST_F(DrillNetworkLoss, EachOutageIsToldOnceAndTheAppGoesOnAfterwards)
{
    StoreDemoLogin();
    StartBigScreen();
    StartToMenu();
    EXPECT_FALSE(IconShown());

    LoseNetwork();
    ExpectOneNotice("in the menu");
    ASSERT_TRUE(CloseNewestDialog());
    EXPECT_EQ(ModalManager::Count(), 0) << "closed for the rest of the outage";
    EXPECT_TRUE(IconShown()) << "the icon stays while the outage lasts";
    RegainNetwork();
    EXPECT_FALSE(IconShown());
    EXPECT_EQ(ModalManager::Count(), 0);

    StartScanning();
    LoseNetwork();
    ExpectOneNotice("in the scan scene");
    RegainNetwork();
    EXPECT_FALSE(IconShown());
    EXPECT_EQ(ModalManager::Count(), 1) << "the notice waits for the visitor";
    ASSERT_TRUE(CloseNewestDialog());

    ASSERT_TRUE(ScanAndSend()) << Scene();
    ExpectCapturedPage(NextReceived(), "dog");
}

} // namespace
} // namespace pagelift::test
