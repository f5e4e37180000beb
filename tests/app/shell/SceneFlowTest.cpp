/*
 * Drives the loading panel, the scene changes behind it and the dialogs that can interrupt them,
 * on a stepped clock and without a server. The fixture adds two scenes to the app's own: Slow,
 * which never reports ready, and Ready, which does so as it starts. Tests ask the loader or the
 * engine for a scene, advance the driver, then read the active scene name, the panel and the
 * newest dialog. Scene loads and closing dialogs take time, so the steps between an action and its
 * check are part of each test.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "engine/io/SettingsStore.h"
#include "tests/app/ReadyScene.h"
#include "src/shell/GlobalData.h"
#include "src/shell/TokenCheckReaction.h"
#include "src/shell/WaitForLoaded.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"

namespace pagelift::test {
namespace {

class SceneFlowTest : public AppUiTest {
protected:
    // Done here and not in a constructor because ASSERT_TRUE returns from the function on failure,
    // which a constructor does not allow. A fatal failure here also keeps the test body from
    // running with a null loader.
    void SetUp() override
    {
        // A scene that never declares itself ready.
        engine.RegisterScene("Slow", [] { GameObject::Create("SlowScene"); });
        // One that declares itself ready when it starts, as the app's scenes do.
        engine.RegisterScene("Ready", [] { ReadyScene::Build("Ready"); });
        BootWithoutServer();
        loader = LoadingScene::Instance;
        ASSERT_TRUE(loader);
    }

    // The colour whose picture a shown slot carries.
    static std::optional<ButtonColor> ColourOf(const GenericModal& dialog, const Button& slot)
    {
        // Sprites are compared by identity, not by content: the slot must hold the very pointer
        // listed in the dialog's backgrounds. The first match wins, and a picture that is not
        // listed gives no colour.
        const SpritePtr sprite = slot.GetGameObject().GetComponent<Image>()->sprite;
        for (const auto& background : dialog.m_ButtonBackgrounds) {
            if (background.Sprite == sprite)
                return background.Color;
        }
        return std::nullopt;
    }

    // Counts live components that are a T or derive from it, whichever scene or object holds them.
    template <typename T>
    static int Live()
    {
        int count = 0;
        for (Component* component : Engine::Current().LiveComponents())
            count += dynamic_cast<T*>(component) ? 1 : 0;
        return count;
    }

    // A missing icon counts as hidden, so a test that expects false does not need one to exist.
    bool IconShown() const { return loader->NetworkIcon && loader->NetworkIcon->ActiveSelf(); }

    LoadingScene* loader = nullptr;
};

TEST_F(SceneFlowTest, ThePanelShowsAtOnceTheLoadStartsLaterAndThePanelWaitsForTheScene)
{
    loader->LoadScene("Slow");
    EXPECT_TRUE(loader->PanelShown());
    EXPECT_EQ(loader->panelLoading->CurrentState(), LoadingScene::Show);
    // 0.25 s is still short of the 0.3 s delay; the 0.2 s step further down brings the total to
    // 0.45 s, which is past it.
    driver.Seconds(0.25);
    EXPECT_FALSE(loader->operation) << "the load starts 0.3 s after the panel";
    EXPECT_EQ(engine.ActiveSceneName(), "Bare");
    driver.Seconds(0.2);
    EXPECT_EQ(engine.ActiveSceneName(), "Slow");

    // Far longer than the load itself, so a panel that closed on a timer or at the end of the load
    // would be caught.
    driver.Seconds(5.0);
    EXPECT_TRUE(loader->PanelShown()) << "the panel stays until the scene is ready";
    // Does by hand what Slow never does: declares the scene ready, after which the panel has half
    // a second to go.
    loader->CloseLoadingScene();
    EXPECT_TRUE(loader->isReadyToCloseLoadingScene);
    driver.Seconds(0.5);
    EXPECT_FALSE(loader->PanelShown());

    // The app's own scenes declare themselves ready when they start.
    loader->LoadScene("Ready");
    // Covers the 0.3 s delay, the load and the closing of the panel, this time with no call from
    // the test.
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Ready");
    EXPECT_FALSE(loader->PanelShown());
}

TEST_F(SceneFlowTest, StateCodeChangesSceneThroughTheLoader)
{
    loader->LoadScene("Ready");
    // After this second the Ready scene is active, and the panel is already up again for the next
    // change, to Login.
    driver.Seconds(1.0);
    ASSERT_EQ(engine.ActiveSceneName(), "Ready");
    EXPECT_EQ(GlobalData::Instance().UserToken(), "") << "no stored token";
    EXPECT_TRUE(loader->PanelShown()) << "the way to Login goes through the loading panel";
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Login");
    EXPECT_TRUE(requestedScenes.empty()) << "the loader, not the fixture's recorder, took the request";
}

TEST_F(SceneFlowTest, ASceneOpenedWithoutTheStartUpSceneGoesBackToIt)
{
    // Takes the place of the app's start-up scene, so the way back ends at a plain object and no
    // start-up work runs.
    engine.RegisterScene("Preload", [] { GameObject::Create("StartUp"); });
    // The persistent start-up object is removed by hand, so that Model opens as if it were the
    // first scene of the run.
    GameObject::Destroy(&Preload::Instance->GetGameObject());
    driver.Frames(1);
    ASSERT_FALSE(Preload::Instance);
    engine.LoadScene("Model");
    driver.Frames(3);
    EXPECT_EQ(engine.ActiveSceneName(), "Preload");
}

TEST_F(SceneFlowTest, SecondCopiesOfThePersistentObjectsRemoveThemselves)
{
    Preload* first = Preload::Instance;
    ASSERT_TRUE(first);
    // Runs the Bare builder a second time, which creates another Preload, loader and network watch
    // beside the persistent ones.
    engine.LoadScene("Bare");
    driver.Frames(2);
    EXPECT_EQ(Preload::Instance, first);
    for (const char* name : { "Preload", "LoadingScene", "CheckingNetwork" }) {
        EXPECT_FALSE(engine.ActiveScene().FindRoot(name)) << "the second " << name << " is gone";
        EXPECT_TRUE(engine.PersistentScene().FindRoot(name)) << "the first " << name << " stays";
    }
    // The lookup above goes by root name; counting components also finds a copy under another name
    // or parent, and covers ModalManager, which is not in the name list.
    EXPECT_EQ(Live<LoadingScene>(), 1);
    EXPECT_EQ(Live<CheckingNetwork>(), 1);
    EXPECT_EQ(Live<ModalManager>(), 1);
    EXPECT_EQ(LoadingScene::Instance, loader);
    loader->LoadScene("Ready");
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Ready") << "the first loader still works";
}

TEST_F(SceneFlowTest, TheNetworkDialogOpensOncePerOutageAndTheIconFollowsEachFrame)
{
    // Chosen before the outage, because the dialog's body is expected in this language. The title
    // is expected to read "Notice" all the same.
    LocalizationManager::Instance().SetCurrentLanguage("Vietnamese");
    driver.Frames(2);
    EXPECT_EQ(ModalManager::Count(), 0);
    EXPECT_FALSE(IconShown());

    Application::SetReachabilityOverride(NetworkReachability::NotReachable);
    driver.Frames(1);
    EXPECT_TRUE(IconShown());
    ASSERT_EQ(ModalManager::Count(), 1);
    EXPECT_EQ(TextOf(NewestDialog()->m_Title), "Notice");
    EXPECT_EQ(TextOf(NewestDialog()->m_Body), LocalizationManager::Localize(CheckingNetwork::NoNetworkPhrase));
    // The comparison above would also hold if Localize handed the phrase back untranslated, so a
    // piece of the Vietnamese text is looked for as well.
    EXPECT_NE(TextOf(NewestDialog()->m_Body).find("Kết nối máy chủ"), std::string::npos);
    // One second at 30 frames per second, with the network still down.
    driver.Frames(30);
    EXPECT_EQ(ModalManager::Count(), 1) << "once per outage";

    Application::SetReachabilityOverride(NetworkReachability::ViaCarrierDataNetwork);
    driver.Frames(1);
    EXPECT_FALSE(IconShown());
    // The flag that holds back a repeated dialog must drop when the network returns, or the next
    // outage would open none.
    EXPECT_FALSE(CheckingNetwork::Instance->isNotifyNetwork);

    Application::SetReachabilityOverride(NetworkReachability::NotReachable);
    driver.Frames(1);
    EXPECT_TRUE(IconShown());
    // The first dialog was never closed, so the second outage brings the count to two and not back
    // to one.
    EXPECT_EQ(ModalManager::Count(), 2) << "a new outage, a new dialog";
}

TEST_F(SceneFlowTest, DeviceStateDialogs)
{
    // One device state: the call that opens its dialog and what the dialog must then show, with
    // the buttons in slot order.
    struct Case {
        const char* name;
        std::function<void(LoadingScene&)> open;
        const char* title;
        const char* body;
        std::vector<std::pair<ButtonColor, std::string>> buttons; // caption only on text buttons
    };
    const Case cases[] = {
        { "internet error", [](LoadingScene& l) { l.DoInternetErrorWhenCheckingToken(); }, "Notice", "Device is not valid!\nInternet error!",
            { { ButtonColor::Close, "" } } },
        { "disabled", [](LoadingScene& l) { l.DoDisableDevice(); }, "Warning", "Your device has been disabled",
            { { ButtonColor::TextNo, "Close" }, { ButtonColor::TextYes, "Logout" } } },
        { "unauthorised", [](LoadingScene& l) { l.DoWhenDeviceIsUnthorized(); }, "Notice", "Device is not valid!", { { ButtonColor::Close, "" } } },
        { "logout confirmation", [](LoadingScene& l) { l.ShowLogoutConfirmation(); }, "Logout device", "Are you sure logging out?",
            { { ButtonColor::No, "" }, { ButtonColor::Yes, "" } } },
    };
    LocalizationManager::Instance().SetCurrentLanguage("English");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(*loader);
        GenericModal* dialog = NewestDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(TextOf(dialog->m_Title), c.title);
        EXPECT_EQ(TextOf(dialog->m_Body), c.body);
        const auto shown = ShownButtons(*dialog);
        ASSERT_EQ(shown.size(), c.buttons.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // ShownButtons skips hidden slots while m_Buttons holds them all, so one index serves
            // both lists because the shown slots come first.
            EXPECT_EQ(ColourOf(*dialog, *dialog->m_Buttons[i]), c.buttons[i].first);
            EXPECT_EQ(shown[i].caption, c.buttons[i].second);
        }
        // Clears the dialog and gives it time to go, so that NewestDialog in the next round finds
        // that round's own.
        ModalManager::RemoveAll<Modal>(true);
        driver.Seconds(0.5);
    }
}

TEST_F(SceneFlowTest, LogoutFromTheDisabledWarningAsksFirst)
{
    int logouts = 0;
    // Replaces the loader's logout action with a counter, so the test sees the request without a
    // real logout.
    loader->logoutDevice = [&] { ++logouts; };
    // Each round walks the whole path: warning, Logout, confirmation, answer. The counter runs
    // across both rounds, so the final 1 means that No added nothing and Yes added one.
    for (const char* answer : { "Button0", "Button1" }) { // "No", then "Yes"
        loader->DoDisableDevice();
        driver.Seconds(0.5);
        ASSERT_TRUE(driver.Click("Button1")); // "Logout"
        driver.Seconds(0.5);
        // The warning must be gone by now: both dialogs name their slots Button0 and Button1, and
        // the next click finds its button by name.
        ASSERT_EQ(ModalManager::Count(), 1);
        EXPECT_EQ(TextOf(NewestDialog()->m_Title), "Logout device");
        ASSERT_TRUE(driver.Click(answer));
        driver.Seconds(0.5);
        EXPECT_EQ(ModalManager::Count(), 0);
    }
    EXPECT_EQ(logouts, 1) << "only Yes logs out";
}

TEST_F(SceneFlowTest, ClosingTheUnauthorisedDialogEndsTheLoginAndOpensLogin)
{
    // Both values are stored first, so that the empty strings read after the click show a change.
    SettingsStore::Shared().SetString(GlobalData::Pref_UserToken_string, "secret-token");
    SettingsStore::Shared().SetString(GlobalData::Pref_DeviceId_string, "7");
    loader->LoadScene("Ready");
    driver.Seconds(1.0);
    loader->DoWhenDeviceIsUnthorized();
    driver.Seconds(0.5);
    ASSERT_TRUE(driver.Click("Button0"));
    EXPECT_EQ(SettingsStore::Shared().GetString(GlobalData::Pref_UserToken_string), "");
    EXPECT_EQ(SettingsStore::Shared().GetString(GlobalData::Pref_DeviceId_string), "");
    // The stored values are already gone right after the click, while the scene change still needs
    // its delay and load.
    driver.Seconds(1.0);
    EXPECT_EQ(engine.ActiveSceneName(), "Login");
}

TEST_F(SceneFlowTest, TheUnauthorisedDialogInLoginLeavesLoginAsItIs)
{
    int loginBuilds = 0;
    // Replaces the app's Login scene with a builder that counts its runs; the count of 1 after the
    // first load shows that this builder is in use.
    engine.RegisterScene("Login", [&] { ++loginBuilds; GameObject::Create("LoginScene"); });
    engine.LoadScene("Login");
    driver.Frames(1);
    ASSERT_EQ(loginBuilds, 1);
    loader->DoWhenDeviceIsUnthorized();
    driver.Seconds(0.5);
    ASSERT_TRUE(driver.Click("Button0"));
    // Long enough for a scene change through the loader, so a second Login build would have been
    // counted by now.
    driver.Seconds(1.0);
    EXPECT_EQ(loginBuilds, 1) << "Login is not opened again";
    EXPECT_FALSE(loader->PanelShown());
}

TEST_F(SceneFlowTest, TheActiveSceneCheckIgnoresCaseOnly)
{
    engine.LoadScene("Menu");
    driver.Frames(1);
    // "Men" and "Menus" rule out a match on a prefix in either direction, and the empty name must
    // not match either.
    for (const auto& [name, active] : { std::pair { "Menu", true }, { "menu", true }, { "MENU", true },
             { "Men", false }, { "Menus", false }, { "", false }, { "Login", false } })
        EXPECT_EQ(SceneRouter::IsActive(name), active) << name;
}

TEST_F(SceneFlowTest, TokenCheckReactions)
{
    using State = TokenCheckReaction::State;
    // The flag matters just for code 0, where it separates Disabled from Invalid. Code 1 is Valid
    // with or without it, and code 2 stays Invalid even when it is set.
    EXPECT_EQ(TokenCheckReaction::Classify(1, false), State::Valid);
    EXPECT_EQ(TokenCheckReaction::Classify(1, true), State::Valid);
    EXPECT_EQ(TokenCheckReaction::Classify(0, true), State::Disabled);
    EXPECT_EQ(TokenCheckReaction::Classify(0, false), State::Invalid);
    EXPECT_EQ(TokenCheckReaction::Classify(2, true), State::Invalid);

    // What one state leads to at the two places that ask: entersApp and loginDialog belong to
    // AtLoginStart, actionGoesOn and actionDialog to BeforeAction. Disabled is the state where the
    // two differ: the app is entered, but a guarded action is refused.
    struct Case {
        State state;
        bool entersApp;
        bool actionGoesOn;
        const char* loginDialog;  // title of the dialog at the login start, if any
        const char* actionDialog; // and before a guarded action
    };
    const Case cases[] = {
        { State::Valid, true, true, nullptr, nullptr },
        { State::Disabled, true, false, "Warning", "Warning" },
        { State::Invalid, false, false, "Notice", "Notice" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        int entered = 0;
        TokenCheckReaction::AtLoginStart(c.state, [&] {
            ++entered;
            EXPECT_EQ(ModalManager::Count(), 0) << "the app is entered before the warning opens";
        });
        EXPECT_EQ(entered, c.entersApp ? 1 : 0);
        // TextOf gives an empty string for a null text, so no dialog and a null expected title
        // compare equal, and one line serves every row.
        EXPECT_EQ(TextOf(NewestDialog() ? NewestDialog()->m_Title : nullptr), c.loginDialog ? c.loginDialog : "");
        ModalManager::RemoveAll<Modal>(true);
        driver.Seconds(0.5);

        EXPECT_EQ(TokenCheckReaction::BeforeAction(c.state), c.actionGoesOn);
        EXPECT_EQ(TextOf(NewestDialog() ? NewestDialog()->m_Title : nullptr), c.actionDialog ? c.actionDialog : "");
        // The internet error and the unauthorised dialogs share the title "Notice", so the body
        // has to tell them apart.
        if (c.state == State::Invalid) {
            EXPECT_NE(TextOf(NewestDialog()->m_Body).find("Internet error!"), std::string::npos);
        }
        ModalManager::RemoveAll<Modal>(true);
        driver.Seconds(0.5);
    }
}

TEST_F(SceneFlowTest, APlaceholderGoesOnceItsPictureArrives)
{
    Image* image = UiFactory::CreateImage("Thumbnail", nullptr, {64.0f, 64.0f});
    GameObject* placeholder = GameObject::Create("Placeholder");
    placeholder->AddComponent<WaitForLoaded>()->image = image;
    // A Ref turns false once its object is destroyed, so it can be tested afterwards, which the
    // raw pointer could not.
    Ref<GameObject> watched = placeholder;
    driver.Frames(5);
    EXPECT_TRUE(watched);
    // A sprite without a texture is enough: the placeholder goes when the image holds any sprite
    // at all.
    image->sprite = std::make_shared<Sprite>();
    driver.Frames(2);
    EXPECT_FALSE(watched);
}

} // namespace
} // namespace pagelift::test
