/*
 * Covers the popup panels: what opening puts on them, which callbacks run, and what closing takes
 * away again. Make builds a hidden panel for any popup type and adds its buttons to a shared list,
 * from which a test assigns them to the popup's own fields before opening it. The recurring rule
 * is that callbacks belong to one opening: once the popup closes or opens anew, the earlier ones
 * must not run.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "tests/support/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "src/ui/PopupConfirm.h"
#include "src/ui/PopupController.h"
#include "src/ui/PopupDisable.h"
#include "src/ui/PopupYesNo.h"
#include "engine/ui/UiFactory.h"

namespace pagelift::test {
namespace {

class PopupTest : public AppUiTest {
protected:
    PopupTest()
    {
        Canvas* canvas = UiFactory::CreateCanvas();
        UiFactory::CreateEventSystem();
        root = &canvas->GetGameObject();
    }

    // A hidden panel with a header, a message and the given buttons.
    template <typename T>
    T* Make(std::vector<std::string> buttonNames = {})
    {
        GameObject* panel = UiFactory::CreateElement("Panel", root, {800.0f, 400.0f});
        auto* popup = panel->AddComponent<T>();
        // The component sits on the same panel that it shows and hides.
        popup->UI = panel;
        popup->txtHeader = UiFactory::CreateText("Header", panel, "", 30.0f, {700.0f, 60.0f});
        popup->txtMessage = UiFactory::CreateText("Message", panel, "", 30.0f, {700.0f, 60.0f});
        // The first button is centred at -200 and the next at 200. At 160 wide they leave 240
        // units between them, so a click on one cannot land on the other.
        float x = -200.0f;
        for (const std::string& name : buttonNames) {
            Button* button = UiFactory::CreateButton(name, panel, "", {160.0f, 80.0f});
            button->GetGameObject().GetComponent<RectTransform>()->anchoredPosition = {x, -150.0f};
            x += 400.0f;
            // The list grows across calls to Make, so an index counts every button made so far in
            // the test, not just those of the latest panel.
            buttons.push_back(button);
        }
        // Hidden last, so a popup found active later was shown by its own open call.
        panel->SetActive(false);
        return popup;
    }

    static std::string Caption(Button* button) { return button->GetGameObject().FindChild("Text")->GetComponent<Text>()->GetText(); }

    GameObject* root = nullptr;
    std::vector<Button*> buttons;
};

TEST_F(PopupTest, ConfirmRunsItsCallbackOnCloseOnlyWhenGivenOne)
{
    auto* confirm = Make<PopupConfirm>();
    confirm->OpenPopup("Header", "Message");
    EXPECT_TRUE(confirm->IsActive());
    EXPECT_EQ(confirm->txtHeader->GetText(), "Header");
    EXPECT_EQ(confirm->Message(), "Message");
    confirm->ClosePopup();
    EXPECT_FALSE(confirm->IsActive());

    int called = 0;
    confirm->OpenPopup("H", "M", [&] { ++called; });
    confirm->ClosePopup();
    EXPECT_EQ(called, 1);
    // Through the interface the call has only the two texts. The count staying at 1 shows that
    // this way of opening clears the callback kept from before.
    IPopup& plain = *confirm;
    plain.OpenPopup("again", "no callback");
    plain.ClosePopup();
    EXPECT_EQ(called, 1) << "opening without a callback drops the earlier one";
}

TEST_F(PopupTest, YesNoBindsItsActionsUntilItCloses)
{
    auto* question = Make<PopupYesNo>({ "Yes", "No" });
    question->btnYes = buttons[0];
    question->btnNo = buttons[1];
    int yes = 0;
    int no = 0;
    // Without captions of its own, this form labels the buttons "Yes" and "Cancel"; the second
    // object is still named "No", and that is the name the driver clicks.
    question->OpenPopupYesNo("Quit?", "Sure?", [&] { ++yes; }, [&] { ++no; });
    EXPECT_EQ(Caption(buttons[0]), "Yes");
    EXPECT_EQ(Caption(buttons[1]), "Cancel");
    driver.Frames(1);
    ASSERT_TRUE(driver.Click("No"));
    EXPECT_EQ(no, 1);
    question->ClosePopup();
    // Press calls the button directly, without a pointer, so it reaches the buttons even though
    // their panel is now hidden.
    buttons[0]->Press();
    buttons[1]->Press();
    EXPECT_EQ(yes, 0) << "the actions are off the buttons once closed";
    EXPECT_EQ(no, 1);

    // The negative action may be left empty. If the first opening's action were still bound, the
    // single press below would raise yes to 2 instead of 1.
    question->OpenPopupYesNo("Again", "?", "OK", "Back", [&] { ++yes; }, {});
    EXPECT_EQ(Caption(buttons[0]), "OK");
    buttons[0]->Press();
    EXPECT_EQ(yes, 1) << "reopening binds the action once, not twice";
}

TEST_F(PopupTest, PopupsThatNeedActionsRefuseToOpenWithTextsAlone)
{
    auto* question = Make<PopupYesNo>();
    // The question above was made without buttons, so index 0 is "Shutdown" and index 1 "Logout".
    auto* disabled = Make<PopupDisable>({ "Shutdown", "Logout" });
    LogCapture log;
    // The cast selects the form with texts alone; this popup logs a message and stays hidden,
    // since its buttons would have no actions.
    static_cast<IPopup*>(question)->OpenPopup("H", "M");
    EXPECT_FALSE(question->IsActive());
    EXPECT_TRUE(log.Contains("not implemented"));

    disabled->btnShutdown = buttons[0];
    disabled->btnLogout = buttons[1];
    int shutdown = 0;
    int logout = 0;
    disabled->OpenPopupDisable("Disabled", "This device is disabled", [&] { ++shutdown; }, [&] { ++logout; });
    EXPECT_TRUE(disabled->IsActive());
    buttons[1]->Press();
    // Logout has run once by now. Both buttons are pressed again after closing, so the totals of 0
    // and 1 show that each action was unbound.
    disabled->ClosePopup();
    buttons[0]->Press();
    buttons[1]->Press();
    EXPECT_EQ(shutdown, 0);
    EXPECT_EQ(logout, 1);
}

TEST_F(PopupTest, ControllerShowsConfirmOnlyWhenItCanConfirm)
{
    GameObject* panel = UiFactory::CreateElement("Controller", root);
    auto* controller = panel->AddComponent<PopupController>();
    controller->txtContent = UiFactory::CreateText("Content", panel, "", 30.0f, {600.0f, 60.0f});
    controller->btnConfirm = UiFactory::CreateButton("Confirm", panel, "OK", {160.0f, 80.0f});
    controller->SetContent("Ready", true);
    EXPECT_EQ(controller->txtContent->GetText(), "Ready");
    EXPECT_TRUE(controller->btnConfirm->GetGameObject().ActiveSelf());
    // The same controller is used again, so the button shown by the first call has to be hidden by
    // the second.
    controller->SetContent("Busy", false);
    EXPECT_FALSE(controller->btnConfirm->GetGameObject().ActiveSelf());
    controller->ClosePopup();
    EXPECT_FALSE(panel->ActiveSelf());
}

} // namespace
} // namespace pagelift::test
