/*
 * Checks the app's calls to the server from three sides: the value returned, the lines logged and
 * the dialogs shown. A test usually logs the demo device in, arms a fault for one path, makes the
 * call and compares all three. Login state lives both in GlobalData and in the settings store, and
 * dialogs pile up until closed, so tests that make several calls clear the log or close dialogs
 * between them. The last test covers GlobalData's caching on top of these calls.
 */
#include "tests/app/server/ServerFixture.h"
#include "tests/app/ReadyScene.h"

namespace pagelift::test {
namespace {

class ApiControllerTest : public ServerTest {
protected:
    void SetUp() override
    {
        // An app scene of its own that asks the server nothing.
        engine.RegisterScene("Ready", [] { ReadyScene::Build("Ready"); });
        BootWithoutServer();
    }

    // Compares only the last body, the newest dialog, and is false when none is open.
    static bool ShowsNewest(const std::string& body)
    {
        auto bodies = DialogBodies();
        return !bodies.empty() && bodies.back() == body;
    }

    ApiController& api = ApiController::Instance();
    // Localized once when the fixture is built, as dialogs show the translated phrase and not its
    // key.
    const std::string connectionFailed = LocalizationManager::Localize(CheckingNetwork::NoNetworkPhrase);
};

// Code 0 covers two cases that only the device record separates: a disabled device comes back with
// its record, an unknown token without one.
TEST_F(ApiControllerTest, CheckTokenTellsValidDisabledAndUnknownDevices)
{
    Device demo = LoginDemo();
    auto valid = api.CheckToken(demo.Token);
    EXPECT_EQ(valid.code, 1);
    ASSERT_TRUE(valid.device);
    EXPECT_EQ(valid.device->DeviceId, demo.DeviceId);
    EXPECT_EQ(valid.device->DevicePackId, demo.DevicePackId);

    Admin("POST", "/devices/" + demo.DeviceId + "/disable");
    auto disabled = api.CheckToken(demo.Token);
    EXPECT_EQ(disabled.code, 0);
    ASSERT_TRUE(disabled.device) << "a disabled device comes back with its record";
    EXPECT_EQ(disabled.device->DeviceId, demo.DeviceId);

    auto unknown = api.CheckToken("not-a-token");
    EXPECT_EQ(unknown.code, 0);
    EXPECT_FALSE(unknown.device);
    EXPECT_TRUE(DialogBodies().empty()) << "a refused token opens no dialog of its own";
    EXPECT_FALSE(log.Contains(demo.Token)) << "the token never reaches the log";
}

TEST_F(ApiControllerTest, CheckTokenReportsAnswersItCannotUse)
{
    Device demo = LoginDemo();
    // A null logLine means that no error at all may be logged, and a null dialog means that none
    // may open. So "error" passes in silence, while "drop" is logged but not shown.
    struct Case {
        const char* fault;
        const char* logLine;
        const char* dialog;
    };
    const Case cases[] = {
        { "empty", "[ApiController] CheckToken: Server response with success but data is null.",
            "Server response with success but data is null." },
        { "nodata", "[ApiController] CheckToken: Server response with success but data is null",
            "Server response with success but data is null." },
        { "malformed", "[ApiController] CheckToken: Server response with success but data is invalid (json is invalid).",
            "Server response with success but data is is invalid (json is invalid)." },
        { "error", nullptr, nullptr },
        { "drop", "[HTTP REQUEST ERROR] Check token : Error", nullptr },
    };
    for (const Case& c : cases) {
        Fault("/api/auth/checktoken", c.fault);
        // Cleared after arming the fault and right before the call, so the checks see only what
        // this case logged.
        log.Clear();
        auto result = api.CheckToken(demo.Token);
        EXPECT_EQ(result.code, 0) << c.fault;
        EXPECT_FALSE(result.device) << c.fault;
        if (c.logLine)
            EXPECT_TRUE(log.Contains(c.logLine)) << c.fault;
        else
            EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.fault << ": other failures are silent";
        // Compares the whole list, so a second or unexpected dialog fails as well as a missing
        // one.
        EXPECT_EQ(DialogBodies(), c.dialog ? std::vector<std::string> { c.dialog } : std::vector<std::string> {}) << c.fault;
        // Removes what is left of this path's fault before the next case arms its own on the same
        // path.
        Admin("DELETE", "/faults", { { "path", "/api/auth/checktoken" } });
        CloseDialogs();
    }
    EXPECT_EQ(api.CheckToken(demo.Token).code, 1) << "the faults were used up";
}

TEST_F(ApiControllerTest, ContentAndThemesOfTheAccount)
{
    LoginDemo();
    auto theme = api.GetUserCurrentTheme();
    ASSERT_TRUE(theme) << "the devserver wraps this answer in square brackets";
    EXPECT_GT(theme->themeId, 0);
    EXPECT_FALSE(theme->name.empty());

    const std::string content = api.GetUserContent();
    // One answer is read twice, for the themes keyed by name and for the user, so both come from
    // the same state of the account.
    auto themes = ApiController::DeserializeContent(content);
    EXPECT_EQ(themes.count(theme->name), 1u);
    auto user = ApiController::DeserializeUser(content);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, "Demo venue");
    EXPECT_EQ(user->status, 3);

    auto list = nlohmann::json::parse(api.GetThemesInAccount());
    // Two separate calls must agree on how many themes the account has.
    EXPECT_EQ(list["data"].size(), themes.size());

    EXPECT_TRUE(api.SetUserCurrentTheme(theme->themeId));
    EXPECT_TRUE(log.Contains("[ApiController] SetUserCurrentTheme: success"));
    EXPECT_FALSE(api.SetUserCurrentTheme(987654)) << "a theme the account does not own";
}

// Only the token in use is replaced after a real login, so the stored device id is still there to
// show that the login survives until the dialog's button is pressed.
TEST_F(ApiControllerTest, AnUnknownDeviceIsToldAndItsCloseEndsTheLogin)
{
    Device demo = LoginDemo();
    GlobalData::Instance().SetUserToken("stale-token");
    engine.LoadScene("Ready");
    driver.Frames(2);

    EXPECT_EQ(api.GetUserContent(), "");
    EXPECT_EQ(DialogBodies(), (std::vector<std::string> { LocalizationManager::Localize("Device is not valid!") }));
    EXPECT_EQ(SettingsStore::Shared().GetString("DeviceId", ""), demo.DeviceId) << "nothing ends before the button";

    ASSERT_TRUE(driver.Click("Button0"));
    // The fallback "x" differs from the expected empty string, so the check passes only if the key
    // is present and empty, not if it is missing.
    EXPECT_EQ(SettingsStore::Shared().GetString("UserToken", "x"), "");
    EXPECT_EQ(SettingsStore::Shared().GetString("DeviceId", "x"), "");
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Login");

    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto call : { +[](ApiController& a) { return a.GetUserCurrentTheme() == nullptr; },
             +[](ApiController& a) { return !a.SetUserCurrentTheme(1); },
             +[](ApiController& a) { return a.GetThemesInAccount().empty(); } }) {
        // Closing the earlier dialogs first makes the count of 1 below belong to this call alone.
        CloseDialogs();
        EXPECT_TRUE(call(api));
        EXPECT_EQ(ModalManager::Count(), 1) << "every account call shows the invalid-device dialog on 401";
    }
}

// Only a time-out opens the connection dialog. Dropped connections and answers that are not JSON
// end in an empty result and a log line.
TEST_F(ApiControllerTest, ATimeOutShowsTheConnectionDialogOncePerCall)
{
    LoginDemo();
    // The limit of 200 ms is far below the 3000 ms delay armed next, so the call gives up long
    // before the answer is due.
    api.timeouts.total = std::chrono::milliseconds(200);
    Fault("/api/theme/appgetcurrenttheme", "slow", 3000);
    EXPECT_EQ(api.GetUserCurrentTheme(), nullptr);
    EXPECT_TRUE(log.Contains("[HTTP REQUEST ERROR] Get current theme : TimedOut"));
    EXPECT_EQ(DialogBodies(), (std::vector<std::string> { connectionFailed }));
    EXPECT_EQ(api.GetUserCurrentTheme(), nullptr);
    // The first dialog is still open, so a second call that reports its own time-out brings the
    // count to 2.
    EXPECT_EQ(DialogBodies().size(), 2u);

    Fault("/api/account/getcontentbyaccountapp", "drop");
    log.Clear();
    EXPECT_EQ(api.GetUserContent(), "");
    EXPECT_TRUE(log.Contains("[HTTP REQUEST ERROR] Get user content : Error"));
    EXPECT_EQ(DialogBodies().size(), 2u) << "a dropped connection is only logged";

    Fault("/api/account/getcontentbyaccountapp", "malformed");
    EXPECT_EQ(api.GetUserContent(), "") << "an answer that is not JSON is no content";
    EXPECT_TRUE(log.Contains("[ApiController] GetUserContent: the server's answer is not JSON"));
}

// Walks the whole path through the interface: the device dialog, its confirmation and then the
// logout itself.
TEST_F(ApiControllerTest, YesInTheLogoutConfirmationLogsTheDeviceOut)
{
    LoginDemo();
    engine.LoadScene("Ready");
    driver.Frames(2);
    LoadingScene::Instance->DoDisableDevice();
    driver.Seconds(0.5);
    ASSERT_TRUE(driver.Click("Button1"));  // "Logout"
    driver.Seconds(0.5);
    // Both dialogs name their button Button1, so this makes sure the confirmation is on top before
    // the second click.
    ASSERT_TRUE(ShowsNewest("Are you sure logging out?"));
    ASSERT_TRUE(driver.Click("Button1"));  // "Yes"
    EXPECT_EQ(SettingsStore::Shared().GetString("UserToken", "x"), "");
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Login");
}

TEST_F(ApiControllerTest, LogoutNeedsADeviceIdAndThenEndsTheLogin)
{
    // Nobody is logged in yet, so the device id is empty and the call must stop at its log line.
    EXPECT_NO_FATAL_FAILURE(api.LogoutDevice());
    EXPECT_TRUE(log.Contains("[ApiController] LogoutDevice: GlobalData.Instance.DeviceId cannot be empty."));

    Device demo = LoginDemo();
    engine.LoadScene("Ready");
    driver.Frames(2);
    // Opens a dialog on purpose, so that the later count of 0 proves the logout closed it.
    LoadingScene::Instance->DoDisableDevice();
    api.LogoutDevice();
    EXPECT_EQ(SettingsStore::Shared().GetString("UserToken", "x"), "");
    EXPECT_EQ(SettingsStore::Shared().GetString("DevicePackId", "x"), "");
    driver.Seconds(1.0);
    EXPECT_EQ(ModalManager::Count(), 0) << "every dialog closes";
    EXPECT_EQ(engine.ActiveSceneName(), "Login");
    // Uses the test's own copy of the token, as the app has forgotten it by now. A refusal shows
    // that the logout reached the server and did not just empty the local settings.
    EXPECT_EQ(api.CheckToken(demo.Token).code, 0) << "the server ended the token";
}

// Content and theme are fetched when first read and then kept. A failed fetch is not kept, so the
// next read tries again.
TEST_F(ApiControllerTest, GlobalDataFetchesOnFirstNeedCachesAndRetriesAfterAFailure)
{
    LoginDemo();
    GlobalData& global = GlobalData::Instance();
    // The fault lasts for two requests. Reading the dictionary uses the first and reading the user
    // the second, so the third read succeeds.
    Fault("/api/account/getcontentbyaccountapp", "error", 0, 2);
    EXPECT_TRUE(global.UserContentDic().empty()) << "a failed fetch gives nothing";
    EXPECT_EQ(global.UserInfo(), nullptr);
    ASSERT_FALSE(global.UserContentDic().empty()) << "and is tried again at the next read";
    ASSERT_TRUE(global.UserInfo());
    EXPECT_EQ(global.UserInfo()->name, "Demo venue");
    const std::string content = global.UserContent();

    auto theme = global.CurrentTheme();
    ASSERT_TRUE(theme);
    EXPECT_EQ(global.UserContentDic().count(theme->name), 1u);

    // Served from memory now: the server's faults do not reach them.
    Fault("/api/*", "error");
    EXPECT_EQ(global.UserContent(), content);
    // Compares pointers, so the same theme object must come back, not an equal one fetched anew.
    EXPECT_EQ(global.CurrentTheme(), theme);
    // Clearing drops the cached theme, so the next read goes to the server, meets the fault and
    // gives null.
    global.SetCurrentTheme(nullptr);
    EXPECT_EQ(global.CurrentTheme(), nullptr) << "a cleared theme is fetched again";
    // The fault is removed under the same pattern it was armed with, after which the theme can be
    // fetched again.
    Admin("DELETE", "/faults", { { "path", "/api/*" } });
    ASSERT_TRUE(global.CurrentTheme());
    EXPECT_EQ(global.CurrentTheme()->themeId, theme->themeId);

    global.ResetGlobalData();
    EXPECT_EQ(global.UserContent(), "") << "the reset forgot the content; without a token the server refuses it";
    EXPECT_EQ(global.CurrentTheme(), nullptr);
}

} // namespace
} // namespace pagelift::test
