/*
 * Drives the login scene as a user would, against a development server, and judges it by the
 * dialogs, the active scene and the stored settings. Answers arrive over later frames, so the
 * tests run frames until a condition holds instead of checking at once. The settings store links
 * the steps: a login writes the token and device fields there, and the next start reads them back.
 * A second client in the same room shows from outside that the device's join was accepted.
 */
#include "tests/app/server/BigScreen.h"
#include "tests/app/server/ServerFixture.h"
#include "engine/ui/InputField.h"
#include "src/server/ApiController.h"
#include "src/server/LoginController.h"
#include "src/ui/LoadingModal.h"

namespace pagelift::test {
namespace {

// The app from the Login scene on, against the devserver, with the room's
// big screen listening.
class LoginTest : public ServerTest {
protected:
    // Returns void because a fatal gtest assertion leaves the function it stands in with a plain
    // return.
    void OpenLogin()
    {
        BootWithRoomChannel();
        LoadingScene::Instance->LoadScene("Login");
        ASSERT_TRUE(RunUntil([this] { return engine.ActiveSceneName() == "Login"; }));
        driver.Seconds(0.5);
    }

    // Typing and pressing is all it does; callers wait for the outcome themselves, since each
    // expects a different one.
    void LoginWith(const std::string& code)
    {
        ASSERT_TRUE(driver.Type("InputDeviceID", code));
        ASSERT_TRUE(driver.Click("ButtonLogin"));
    }

    // Runs until `body` is the newest dialog's text.
    bool ShowsDialog(const std::string& body)
    {
        // The emptiness test must come first, as back() on an empty vector is undefined.
        return RunUntil([&] { auto bodies = DialogBodies(); return !bodies.empty() && bodies.back() == body; });
    }

    // The default tells a key that was never written from one stored as an empty string, and the
    // tests below expect both.
    static std::string Stored(const char* key) { return SettingsStore::Shared().GetString(key, "<absent>"); }

    // Joins the room while the fixture is being constructed, so it is set up before a test body
    // starts a login.
    BigScreen screen { server, engine.Queue() };
};

// The whole successful path in order: progress dialog, stored login, room join, menu.
TEST_F(LoginTest, TheDemoCodeWithBlanksLogsInJoinsTheRoomAndOpensTheMenu)
{
    // Starts at 1 so that the -1 checked below can only have been written by the login.
    SettingsStore::Shared().SetInt(LoginController::Pref_SelectThemeInstruction, 1);
    OpenLogin();
    const std::string code = server.DemoCode();
    // A code ABCDEF would be typed as "  ABC DEF ", so blanks inside it are covered as well as
    // those at the ends. The code needs at least three characters, or substr throws.
    LoginWith("  " + code.substr(0, 3) + " " + code.substr(3) + " ");
    const double pressed = clock.Now();
    ASSERT_EQ(ModalManager::Count(), 1);
    auto* progress = dynamic_cast<LoadingModal*>(ModalManager::OpenModals().front());
    ASSERT_TRUE(progress) << "the progress dialog";
    // Held as a Ref because it turns false once the dialog is destroyed, which a raw pointer could
    // not show.
    Ref<Modal> open = ModalManager::OpenModals().front();

    ASSERT_TRUE(RunUntil([&] { return !Stored("UserToken").empty() && Stored("UserToken") != "<absent>"; }));
    EXPECT_GE(clock.Now() - pressed, 1.0) << "the progress dialog stays at least a second";
    EXPECT_FALSE(open) << "and is gone before the login goes on";
    EXPECT_FALSE(Stored("DeviceId").empty());
    EXPECT_EQ(Stored("DevicePackId"), server.DemoRoom());
    EXPECT_EQ(Stored("DeviceName"), "Demo tablet");
    EXPECT_EQ(SettingsStore::Shared().GetInt(LoginController::Pref_SelectThemeInstruction, 0), -1);

    // The screen's own join is announced too, so the device's is the second name.
    ASSERT_TRUE(RunUntil([&] { return screen.announced.size() >= 2; })) << "the join, under the new token, was taken";
    EXPECT_EQ(screen.announced.back(), "Demo tablet");
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Menu"; }));
    // Neither the token nor the login code may appear in the log.
    EXPECT_FALSE(log.Contains(Stored("UserToken")));
    EXPECT_FALSE(log.Contains(server.DemoCode()));
}

TEST_F(LoginTest, APressWhileALoginIsUnderWayLeavesTheDeviceWithAValidToken)
{
    OpenLogin();
    LoginWith(server.DemoCode());
    // Pressed again in the half second between the progress dialog and the menu.
    ASSERT_TRUE(RunUntil([] { return ModalManager::Count() == 0; }));
    ASSERT_TRUE(driver.Click("ButtonLogin"));
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Menu"; }));
    // Gives an answer to the second press time to arrive and be stored before the token is
    // checked.
    driver.Seconds(2.0);
    EXPECT_EQ(ApiController::Instance().CheckToken(Stored("UserToken")).code, 1) << "the token stored is the one the server holds";
}

TEST_F(LoginTest, RefusedLoginsTellWhy)
{
    OpenLogin();
    // No key exists at the start, so the last check of this test shows that a refused login does
    // not create one.
    EXPECT_FALSE(SettingsStore::Shared().HasKey(LoginController::Pref_SelectThemeInstruction));
    LoginWith("   ");
    ASSERT_TRUE(ShowsDialog("Invalid empty device id."));
    EXPECT_EQ(ModalManager::Count(), 1) << "nothing is sent, so no progress dialog";
    CloseDialogs();

    LoginWith("WRONG-CODE-123");
    ASSERT_TRUE(ShowsDialog("Invalid device id."));
    CloseDialogs();

    // The operator command addresses the device by its id, which is taken from a login answer.
    Device demo = LoginAnswer();
    Admin("POST", "/devices/" + demo.DeviceId + "/disable");
    ASSERT_TRUE(driver.Type("InputDeviceID", ""));
    InputField* field = UiDriver::Find("InputDeviceID")->GetComponent<InputField>();
    // Set on the component rather than typed, so this case also shows that the press reads
    // whatever text the field holds.
    field->SetText(server.DemoCode());
    ASSERT_TRUE(driver.Click("ButtonLogin"));
    ASSERT_TRUE(ShowsDialog("Cannot login due to device is disabled."));
    EXPECT_EQ(Stored("UserToken"), "<absent>");
    EXPECT_EQ(engine.ActiveSceneName(), "Login");
    EXPECT_FALSE(SettingsStore::Shared().HasKey(LoginController::Pref_SelectThemeInstruction)) << "no key is made";
}

// One running app goes through all the cases, each storing a login and then loading the login
// scene to stand for a new start.
TEST_F(LoginTest, AStoredTokenIsCheckedAtTheNextStart)
{
    struct Case {
        const char* label;
        const char* command;  // operator command before the start, if any
        bool knownToken;
        const char* scene;
        std::vector<std::string> dialogs;
    };
    const std::string invalid = LocalizationManager::Localize("Device is not valid!");
    // Disabled first: the device is not in its room yet, so the operator's
    // command reaches it only through the token check.
    const Case cases[] = {
        { "disabled", "disable", true, "Menu", { "Your device has been disabled" } },
        { "valid", nullptr, true, "Menu", {} },
        { "unknown", nullptr, false, "Login", { invalid } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Device demo = LoginAnswer();
        // Only the token is replaced; the other fields stay as the server gave them.
        if (!c.knownToken)
            demo.Token = "forgotten-token";
        // Must come before the scene is loaded, because the check at the start works on the stored
        // token.
        GlobalData::Instance().StoreLogin(demo);
        if (c.command)
            Admin("POST", "/devices/" + demo.DeviceId + "/" + c.command);
        // True on the first pass only; later passes keep the running app and its room channel.
        if (!SocketController::Instance())
            BootWithRoomChannel();
        LoadingScene::Instance->LoadScene("Login");
        // The menu may first ask to fetch its theme's content, behind the panel.
        ASSERT_TRUE(RunUntil([&] {
            // Reaching the scene is not enough: either the loading panel has gone or a dialog is
            // waiting for an answer in front of it.
            return engine.ActiveSceneName() == c.scene && (!LoadingScene::Instance->PanelShown() || ModalManager::Count() > 0);
        })) << engine.ActiveSceneName();
        driver.Seconds(0.5);
        std::vector<std::string> dialogs = DialogBodies();
        // The update prompt concerns theme content, not the token, so it is dropped before the
        // exact comparison.
        std::erase_if(dialogs, [](const std::string& body) { return body.starts_with("The app requires updates"); });
        EXPECT_EQ(dialogs, c.dialogs);
        if (!c.knownToken) {
            ASSERT_TRUE(driver.Click("Button0"));
            // The key is still there but holds an empty string, hence "" and not the absent
            // marker.
            EXPECT_EQ(Stored("UserToken"), "") << "the dialog's Close ends the login";
        }
        // The next case logs in with the same demo device and expects it to be valid.
        if (c.command)
            Admin("POST", "/devices/" + demo.DeviceId + "/enable");
        CloseDialogs();
    }
}

} // namespace
} // namespace pagelift::test
