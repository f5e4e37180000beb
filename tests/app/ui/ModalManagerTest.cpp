/*
 * Runs modal dialogs from opening to destruction through the static ModalManager calls, using the
 * template database that the fixture hands to its manager. Show looks up an identifier, builds the
 * dialog and returns a Ref that turns false once the dialog is destroyed. Closing is not immediate
 * for a visible dialog: it plays a closing clip and stays in the count until the clip ends, so the
 * tests let time pass before they check that it has gone. The manager, its list of open dialogs
 * and the count are shared state, so a second manager changes what the static calls report.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "tests/support/LogCapture.h"
#include "src/scenes/ModalTemplates.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "src/ui/LoadingModal.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace pagelift::test {
namespace {

class ModalManagerTest : public AppUiTest {
protected:
    ModalManagerTest()
    {
        Canvas* canvas = UiFactory::CreateCanvas();
        UiFactory::CreateEventSystem();
        GameObject* node = UiFactory::CreateElement("Dialogs", &canvas->GetGameObject());
        manager = node->AddComponent<ModalManager>();
        // Show finds its templates by identifier in this database, so it has to be set before a
        // test opens a dialog.
        manager->m_ModalDatabase = ModalTemplates::Database();
        driver.Frames(1);
    }

    // Opens the "Default" template by name, so these tests do not depend on m_DefaultIdentifier.
    static Ref<Modal> ShowGeneric(const std::vector<ModalButton>& buttons)
    {
        return ModalManager::Show("Default", GenericModalContent("Notice", "Body text"), buttons);
    }

    // Lets the opening clip run to its end.
    void Settle() { driver.Seconds(0.5); }

    ModalManager* manager = nullptr;
};

TEST_F(ModalManagerTest, TitleBodyAndButtonsOpenTheDefaultDialog)
{
    manager->m_DefaultIdentifier = "Default";
    // This form of Show names no template; it takes the one in m_DefaultIdentifier, which is why
    // that is set first.
    Ref<Modal> modal = ModalManager::Show("Warning", "Low battery", { ModalButton::Of("Close", ButtonColor::TextNo) });
    auto* dialog = dynamic_cast<GenericModal*>(modal.Get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(dialog->m_Title), "Warning");
    EXPECT_EQ(TextOf(dialog->m_Body), "Low battery");
    ASSERT_EQ(ShownButtons(*dialog).size(), 1u);
    EXPECT_EQ(ShownButtons(*dialog)[0].caption, "Close");

    // With the identifier changed, the same form of call must no longer produce a GenericModal.
    manager->m_DefaultIdentifier = "Loading";
    EXPECT_FALSE(dynamic_cast<GenericModal*>(ModalManager::Show("Notice", "body", {}).Get()))
        << "the manager's default identifier picks the template";
}

TEST_F(ModalManagerTest, EachColourPicksItsPictureAndForm)
{
    // One colour and the form expected for it: captionShown true means a wide button with its
    // text, false an icon button whose caption stays empty.
    struct Case {
        ButtonColor color;
        bool captionShown;
    };
    const Case cases[] = {
        { ButtonColor::Yes, false }, { ButtonColor::No, false }, { ButtonColor::Close, false },
        { ButtonColor::TextYes, true }, { ButtonColor::TextNo, true }, { ButtonColor::Success, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.color));
        Ref<Modal> modal = ShowGeneric({ ModalButton::Of("Close", c.color) });
        auto* dialog = dynamic_cast<GenericModal*>(modal.Get());
        ASSERT_TRUE(dialog);
        GameObject& slot = dialog->m_Buttons[0]->GetGameObject();
        EXPECT_TRUE(slot.ActiveSelf());
        EXPECT_FALSE(dialog->m_Buttons[1]->GetGameObject().ActiveSelf()) << "a slot beyond the buttons stays hidden";
        EXPECT_EQ(ShownButtons(*dialog)[0].caption, c.captionShown ? "Close" : "");
        EXPECT_EQ(slot.GetComponent<RectTransform>()->sizeDelta, c.captionShown ? dialog->textButtonSize : dialog->iconButtonSize);
        const SpritePtr picture = slot.GetComponent<Image>()->sprite;
        ASSERT_TRUE(picture);
        // Comparing the two conditions checks both directions: the background of this colour must
        // hold the picture, and a background of another colour must not. A picture shared by two
        // colours would therefore fail.
        for (const auto& background : dialog->m_ButtonBackgrounds)
            EXPECT_EQ(background.Sprite == picture, background.Color == c.color);
        modal->Close();
    }
}

TEST_F(ModalManagerTest, ButtonsShowAsGivenAndEachActsOnce)
{
    int yes = 0;
    int stay = 0;
    ModalButton keepOpen = ModalButton::Of("Stay", ButtonColor::TextNo, [&] { ++stay; });
    // Without this the press would close the dialog, and the second press further down would have
    // nothing to hit.
    keepOpen.CloseModalOnClick = false;
    ModalButton hidden = ModalButton::Of("Hidden", ButtonColor::TextYes, [&] { ++yes; });
    hidden.IsActive = false;

    Ref<Modal> modal = ShowGeneric({ keepOpen, hidden });
    Settle();
    auto* dialog = dynamic_cast<GenericModal*>(modal.Get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ShownButtons(*dialog), (std::vector<ShownButton> { { "Button0", "Stay" } })) << "IsActive false stays hidden";

    ASSERT_TRUE(driver.Click("Button0"));
    EXPECT_EQ(stay, 1);
    // Waits long enough for a closing clip to finish, so a dialog that had wrongly begun to close
    // would be gone by the next check.
    Settle();
    EXPECT_TRUE(modal) << "a button that does not close leaves the dialog open";
    // The click still lands on the button, hence the true result; it is the action that does not
    // run again, so stay remains 1.
    ASSERT_TRUE(driver.Click("Button0"));
    EXPECT_EQ(stay, 1) << "a second press does nothing";
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(ModalManager::Count(), 1);
}

TEST_F(ModalManagerTest, ClosingCountsUntilTheClosingClipHasEnded)
{
    int closed = 0;
    Ref<Modal> modal = ShowGeneric({ ModalButton::Of("Close", ButtonColor::Close, [&] { ++closed; }) });
    Settle();
    ASSERT_TRUE(driver.Click("Button0"));
    // The callback runs at the press itself, before the closing clip has played.
    EXPECT_EQ(closed, 1);
    // The dialog can still be read here because the closing clip keeps it alive; after the wait
    // below the Ref is false and this pointer must not be used.
    auto* dialog = dynamic_cast<GenericModal*>(modal.Get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_Animator->CurrentState(), "Close");
    EXPECT_EQ(ModalManager::Count(), 1) << "still open while it plays the closing clip";
    // The wait is taken from the clip's own length plus a tenth of a second, so it still fits if
    // the clip is made longer or shorter.
    driver.Seconds(dialog->m_Clip_Close->length + 0.1);
    EXPECT_FALSE(modal) << "destroyed at the end of the closing clip";
    EXPECT_EQ(ModalManager::Count(), 0);
}

TEST_F(ModalManagerTest, AnEmptyButtonArrayMakesADialogOnlyCodeCloses)
{
    Ref<Modal> modal = ShowGeneric({});
    Settle();
    auto* dialog = dynamic_cast<GenericModal*>(modal.Get());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(ShownButtons(*dialog).empty());
    EXPECT_EQ(TextOf(dialog->m_Title), "Notice");
    EXPECT_EQ(TextOf(dialog->m_Body), "Body text");
    // With no button to press, Close from code is what ends this dialog, and it goes through the
    // same closing clip.
    modal->Close();
    driver.Seconds(0.5);
    EXPECT_EQ(ModalManager::Count(), 0);
}

TEST_F(ModalManagerTest, NewerDialogsOpenAboveOlderOnes)
{
    Ref<Modal> first = ShowGeneric({ ModalButton::Of("Close", ButtonColor::Close) });
    Ref<Modal> second = ShowGeneric({ ModalButton::Of("Close", ButtonColor::Close) });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ModalManager::Count(), 2);
    // Among siblings the later one is drawn on top, so the newer dialog needs the higher index.
    EXPECT_LT(first->GetGameObject().SiblingIndex(), second->GetGameObject().SiblingIndex());
    EXPECT_EQ(ModalManager::OpenModals().back(), second.Get());
    Settle();
    // Both buttons sit at the same spot: the first dialog's is covered, and
    // the press lands on the newest dialog's.
    EXPECT_FALSE(driver.Click("Button0"));
    // Gives the pressed dialog time to finish its closing clip, so that the two checks below tell
    // which of the two took the press.
    driver.Seconds(0.5);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST_F(ModalManagerTest, FailuresAreLoggedAndShowNothing)
{
    LogCapture log;
    // An unknown identifier gives an empty Ref, and the count of 0 below shows that no half-made
    // dialog stays in the list.
    EXPECT_FALSE(ModalManager::Show("Nope", GenericModalContent("t", "b")));
    EXPECT_TRUE(log.Contains("Error! Failed to get a modal Nope. Ensure that the identifier matches the one in the database"));
    EXPECT_EQ(ModalManager::Count(), 0);

    // The template has two button slots. Three buttons still open the dialog: A and B fill the
    // slots in order, and C is dropped with the logged message.
    Ref<Modal> crowded = ShowGeneric({ ModalButton::Of("A", ButtonColor::TextYes), ModalButton::Of("B", ButtonColor::TextNo),
        ModalButton::Of("C", ButtonColor::TextYes) });
    EXPECT_TRUE(log.Contains("Maximum number of buttons of this modal is 2. But 3 ModalButton was given. To display all "
                             "buttons increase the size of the button array to at least 3"));
    auto* dialog = dynamic_cast<GenericModal*>(crowded.Get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ShownButtons(*dialog), (std::vector<ShownButton> { { "Button0", "A" }, { "Button1", "B" } }));
}

TEST_F(ModalManagerTest, ATemplateMissingItsPartsStaysInvisibleAndClosesAtOnce)
{
    // This builder makes a complete generic dialog and then clears its title reference before
    // handing it back, so Show meets a template with a part missing.
    manager->m_ModalDatabase.m_ModalData.push_back({ "Broken", [](GameObject* parent) {
        GameObject* root = ModalTemplates::BuildGeneric(parent);
        root->GetComponent<GenericModal>()->m_Title = nullptr;
        return root;
    } });
    LogCapture log;
    Ref<Modal> broken = ModalManager::Show("Broken", GenericModalContent("t", "b"), { ModalButton::Of("x", ButtonColor::Yes) });
    ASSERT_TRUE(broken);
    EXPECT_TRUE(log.Contains("Missing references."));
    EXPECT_FALSE(broken->GetGameObject().ActiveSelf());
    // The dialog is inactive but still counted, so code that waits for the count to reach 0
    // depends on it being removable.
    EXPECT_EQ(ModalManager::Count(), 1);
    ModalManager::RemoveAll<Modal>(true);
    // A single frame is enough here because no closing clip plays for a dialog that never became
    // visible.
    driver.Frames(1);
    EXPECT_EQ(ModalManager::Count(), 0) << "nothing waits on a dialog that never shows";
}

TEST_F(ModalManagerTest, RemoveAllClosesOneKindOrEverything)
{
    Ref<Modal> generic = ShowGeneric({});
    Ref<Modal> loading = ModalManager::Show("Loading", LoadingModalContent("Please wait"));
    ASSERT_TRUE(loading);
    auto* wait = dynamic_cast<LoadingModal*>(loading.Get());
    ASSERT_TRUE(wait);
    EXPECT_EQ(TextOf(wait->m_Body), "Please wait");
    wait->UpdateBody("Still waiting");
    EXPECT_EQ(TextOf(wait->m_Body), "Still waiting");

    // With false only dialogs of the given type close, so the generic one opened before stays.
    ModalManager::RemoveAll<LoadingModal>(false);
    driver.Seconds(0.5);
    EXPECT_FALSE(loading);
    EXPECT_TRUE(generic);

    ModalManager::Show("Loading", LoadingModalContent("again"));
    // The generic dialog is still open at this point, yet the count falls to 0: with true the type
    // does not limit what is closed.
    ModalManager::RemoveAll<LoadingModal>(true);
    driver.Seconds(0.5);
    EXPECT_EQ(ModalManager::Count(), 0);
}

TEST_F(ModalManagerTest, ANewManagerStartsAnEmptyList)
{
    // The returned Ref is dropped on purpose; the dialog stays open and counted without it.
    ShowGeneric({});
    ASSERT_EQ(ModalManager::Count(), 1);
    GameObject* other = UiFactory::CreateElement("OtherDialogs", nullptr);
    // Adding a second manager makes it the current instance and starts the list afresh, so the
    // dialog opened above is no longer counted although nobody closed it.
    other->AddComponent<ModalManager>();
    EXPECT_EQ(ModalManager::Count(), 0);
    EXPECT_EQ(ModalManager::Instance(), other->GetComponent<ModalManager>());
    // Deactivating the newer manager leaves no instance at all; the first manager does not take
    // over again.
    other->SetActive(false);
    EXPECT_EQ(ModalManager::Instance(), nullptr);
}

} // namespace
} // namespace pagelift::test
