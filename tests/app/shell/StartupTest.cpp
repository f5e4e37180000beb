/*
 * Runs the app's real start-up against a development server, once with a readable configuration
 * and once for each way of failing to read it. The fixture points the app at its own server before
 * any scene opens; a failure test then sets a fault or stops the server, and only after that boots
 * the app. Success ends in Login with the panel gone, failure in a dialog whose single button
 * quits.
 */
#include "tests/support/DevServer.h"
#include "tests/app/ui/AppUiFixture.h"
#include "engine/io/SettingsStore.h"
#include "src/server/HttpRequest.h"
#include "src/shell/GameConfig.h"

namespace pagelift::test {
namespace {

// The app from its first scene against the real devserver.
class StartupTest : public AppUiTest {
protected:
    // The server is a member, so it is already constructed when its address is read here.
    StartupTest() { DeploymentSettings::Override(server.BaseUrl(), std::nullopt, std::nullopt); }

    // Asks the server to answer the configuration request in the given faulty way. The mode goes
    // into the JSON text unescaped, so it must be a plain word.
    void SetFault(const std::string& mode)
    {
        const WebHeaders headers { { "X-Admin-Key", server.AdminKey() }, { "Content-Type", "application/json" } };
        const std::string body = R"({"path": "/api/values/returnfile", "mode": ")" + mode + R"("})";
        long status = 0;
        HttpRequest::POST(server.BaseUrl() + "/admin/faults", nullptr, body,
            [&](WebRequest& done) {
                status = done.ResponseCode();
                return true;
            },
            &headers);
        // The reply arrives through the callback while the engine runs; a status of 0 means it has
        // not come yet.
        ASSERT_TRUE(RunUntil([&] { return status != 0; }));
        ASSERT_EQ(status, 200);
    }

    bool LoginReached() const
    {
        return engine.ActiveSceneName() == "Login" && LoadingScene::Instance && !LoadingScene::Instance->PanelShown();
    }

    DevServer server;
};

TEST_F(StartupTest, ReadsTheConfigurationThenOpensLogin)
{
    // Back to defaults, so the values checked at the end must come from the server.
    GameConfigStatic::config = GameConfig {};
    BootApp();
    EXPECT_EQ(engine.TargetFrameRate(), 30);
    EXPECT_TRUE(engine.RunInBackground());
    EXPECT_EQ(SettingsStore::Shared().GetString("languageCode"), "VN");
    ASSERT_TRUE(RunUntil([&] { return LoginReached(); }));
    EXPECT_EQ(GameConfigStatic::config.Config_PreviewInGame, 1);
    EXPECT_EQ(GameConfigStatic::config.Config_InstructionInGame, 1);
    EXPECT_EQ(ModalManager::Count(), 0);
}

// An HTTP error page, a cut-off body and a server that is not there.
class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(StartupFailureTest, AnUnreadableConfigurationOffersOnlyToQuit)
{
    const std::string failure = GetParam();
    // A stopped server cannot take a fault request, so this case goes without SetFault.
    if (failure == "stopped")
        server.Process().Stop();
    else
        SetFault(failure);
    BootApp();
    ASSERT_TRUE(RunUntil([&] { return ModalManager::Count() > 0; }));
    GenericModal* dialog = NewestDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(dialog->m_Title), "Notice");
    EXPECT_EQ(TextOf(dialog->m_Body), "Cannot read config");
    EXPECT_EQ(ShownButtons(*dialog).size(), 1u);

    // Time enough for a wrong move on to Login to show.
    driver.Seconds(2.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Preload") << "Login is never loaded";
    EXPECT_FALSE(LoadingScene::Instance->PanelShown());
    EXPECT_FALSE(engine.QuitRequested());
    ASSERT_TRUE(driver.Click("Button0"));
    EXPECT_TRUE(engine.QuitRequested());
}

INSTANTIATE_TEST_SUITE_P(Failures, StartupFailureTest, ::testing::Values("error", "malformed", "stopped"));

} // namespace
} // namespace pagelift::test
