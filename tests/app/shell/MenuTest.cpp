/*
 * Runs the Menu scene with real theme content, from the first download to a change of theme.
 * Opening the menu may first ask to fetch missing content; agreeing leads to the download, after
 * which the loading panel goes away and the menu can be used. Tests that need the menu itself
 * therefore call Boot and then OpenMenu, while those about the prompt or the instructions open the
 * scene themselves. Results are read from the scene's objects and from the shared loader, music
 * and bundle state.
 */
#include "tests/app/content/ThemeScreensFixture.h"
#include "engine/ui/Image.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/InstructionManager.h"
#include "src/content/PanelSetting.h"
#include "src/shell/MenuController.h"
#include "src/shell/PanelMenu.h"
#include "src/ui/BackgroundMusic.h"

namespace pagelift::test {
namespace {

class MenuTest : public ThemeScreensTest {
protected:
    // Opens the menu and agrees to fetch what the current theme lacks;
    // runs until the menu is revealed.
    void OpenMenu()
    {
        ASSERT_TRUE(Open("Menu"));
        // The prompt appears only if content is missing. Button 1 agrees and button 0 refuses,
        // which quits the app.
        if (NewestBody().starts_with("The app requires updates")) {
            ASSERT_TRUE(PressDialogButton(1));
        }
        // The loading panel covers the menu until the content is in, so its disappearance is the
        // signal to go on. Any dialog still open after the extra half second fails the test and
        // prints its text.
        ASSERT_TRUE(RunUntil([&] { return !LoadingScene::Instance->PanelShown(); }, std::chrono::seconds(30)));
        driver.Seconds(0.5);
        ASSERT_EQ(ModalManager::Count(), 0) << NewestBody();
    }

    // Looked up afresh on each call, so no pointer is kept from a scene that has since been
    // replaced.
    static PanelMenu* Menu() { return UiDriver::Find("PanelMenu")->GetComponent<PanelMenu>(); }
    static AudioSource* Music() { return Preload::Instance->bgMusic->asBackgroundMusic.Get(); }
};

TEST_F(MenuTest, OpensWithTheThemesPicturesAndMusicOnceItsContentIsFetched)
{
    Boot();
    OpenMenu();
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(Menu()->backgroundMenu->sprite->name, "backgroundmenu");
    EXPECT_EQ(Menu()->playButton->sprite->name, "playbutton");
    EXPECT_EQ(LoadingScene::Instance->themeImage->Sprite_Scan->name, "backgroundscan");
    EXPECT_EQ(LoadingScene::Instance->themeImage->Sprite_SendButton->name, "sendbutton");
    ASSERT_TRUE(Music()->IsPlaying());
    EXPECT_EQ(Music()->Clip()->Name(), "backgroundmusic");
    EXPECT_TRUE(Music()->Loop());
    EXPECT_EQ(TextOf(Menu()->txtThemeName), "Animal friends");
    const std::string line = UiDriver::Find("UserInfo")->GetComponent<Text>()->GetText();
    // With pack p and device d the line has to contain "-[p-d]-v1"; the rest of it is left
    // unchecked.
    EXPECT_NE(line.find("-[" + device.DevicePackId + "-" + device.DeviceId + "]-v1"), std::string::npos) << line;
}

TEST_F(MenuTest, RefusingTheDownloadQuits)
{
    Boot();
    ASSERT_TRUE(Open("Menu"));
    ASSERT_TRUE(NewestBody().starts_with("The app requires updates")) << NewestBody();
    ASSERT_TRUE(PressDialogButton(0));
    EXPECT_TRUE(engine.QuitRequested());
    // The panel stays up because the menu is not revealed without its content.
    EXPECT_TRUE(LoadingScene::Instance->PanelShown());
}

TEST_F(MenuTest, InstructionsLeadToTheSelectionOnceThenTheMenuShows)
{
    // Has to be set before the menu opens, since it is what sends the opening on to SelectTheme.
    GameConfigStatic::config.Config_InstructionInGame = 1;
    Boot();
    ASSERT_TRUE(Open("Menu"));
    ASSERT_TRUE(PressDialogButton(1));
    ASSERT_TRUE(Settle("SelectTheme"));
    auto* instructions = UiDriver::Find("Instructions")->GetComponent<InstructionManager>();
    EXPECT_TRUE(instructions->InstructionPanels[0]->IsOpened);
    ASSERT_TRUE(driver.Click("ButtonSkip"));
    ASSERT_TRUE(driver.Click("ButtonBack"));
    // The switch is still 1 here, so reaching Menu with the panel gone shows that the detour is
    // made once and not on every opening.
    ASSERT_TRUE(Settle("Menu"));
    EXPECT_FALSE(LoadingScene::Instance->PanelShown()) << "the second opening shows the menu";
}

TEST_F(MenuTest, ButtonsOpenTheInformationTheVolumesAndTheThemes)
{
    Boot();
    OpenMenu();
    // Each text stops where the room name belongs. The pack id is known only at run time and is
    // appended in the comparison.
    const std::pair<const char*, const char*> languages[] = {
        { "English", "Player Information\nUser Name: Demo venue\nDevice Name: Demo tablet\nRoom Name: " },
        { "Vietnamese", "Thông tin người chơi\nTên người dùng: Demo venue\nTên thiết bị: Demo tablet\nTên phòng: " },
    };
    for (const auto& [language, expected] : languages) {
        LocalizationManager::Instance().SetCurrentLanguage(language);
        ASSERT_TRUE(driver.Click("ButtonInfo"));
        EXPECT_EQ(NewestBody(), expected + device.DevicePackId) << language;
        // Closed before the next round, so that the newest dialog is the one in the next language.
        CloseDialogs();
    }

    ASSERT_TRUE(driver.Click("ButtonSound"));
    GameObject* volume = Menu()->pnlSettingVolume.Get();
    EXPECT_TRUE(volume->ActiveSelf());
    // The handler is called directly while the panel is open, to show that it opens the panel and
    // does not toggle it.
    Menu()->OnClickSound();
    EXPECT_TRUE(volume->ActiveSelf()) << "a second press leaves the open panel open";
    ASSERT_TRUE(driver.Click("ButtonCloseVolume"));
    EXPECT_FALSE(volume->ActiveSelf());

    ASSERT_TRUE(driver.Click("ButtonThemes"));
    ASSERT_TRUE(Settle("SelectTheme"));
}

TEST_F(MenuTest, TheSettingsPanelShownTwiceHasOneSetOfTilesAndFollowsAChange)
{
    Boot();
    OpenMenu();
    auto* panel = UiDriver::Find("PanelMenu")->FindDescendant("PanelSetting")->GetComponent<PanelSetting>();
    // The second showing is the real check: tiles or dots left over from the first would make four
    // instead of two.
    for (int showing = 0; showing < 2; ++showing) {
        ASSERT_TRUE(driver.Click("ButtonChangeTheme"));
        // The dots come once every thumbnail is in.
        ASSERT_TRUE(RunUntil([&] { return panel->displayPagingDot->dots && panel->displayPagingDot->dots->size() == 2; },
            std::chrono::seconds(30)));
        driver.Frames(1);
        EXPECT_EQ(List()->themeContainer->ChildCount(), 2u) << "showing " << showing;
        EXPECT_EQ(panel->displayPagingDot->GetGameObject().ChildCount(), 2u) << "showing " << showing;
        panel->GetGameObject().SetActive(false);
        // One frame after hiding, the tiles must be gone, which is what lets the next showing
        // start from an empty container.
        driver.Frames(1);
        EXPECT_EQ(panel->themeScrollview->themeContainer->ChildCount(), 0u);
    }

    ASSERT_TRUE(driver.Click("ButtonChangeTheme"));
    ASSERT_TRUE(RunUntil([&] { return panel->displayPagingDot->dots && panel->displayPagingDot->dots->size() == 2; },
        std::chrono::seconds(30)));
    // The change passes through three dialogs in turn: the confirmation, the download prompt for
    // the new theme and the closing notice. Each has to be awaited or answered before the next can
    // come.
    Tile(Garden)->btnSelect->Press();
    ASSERT_TRUE(PressDialogButton(1));
    ASSERT_TRUE(RunUntil([&] { return NewestBody().starts_with("The app requires updates"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(PressDialogButton(1));
    ASSERT_TRUE(RunUntil([&] { return NewestBody() == "Theme changed."; }, std::chrono::seconds(30)));
    EXPECT_TRUE(Tile(Garden)->imgStick->ActiveSelf());
    // Garden is the second of the two themes, so the dot at index 1 must now be the selected one.
    EXPECT_TRUE((*panel->displayPagingDot->dots)[1]->IsSelected);
    // Picture and music are compared with the very objects BundleManager now holds, because names
    // alone could match those of the old theme.
    EXPECT_EQ(Menu()->backgroundMenu->sprite, BundleManager::UISprites.front()) << "the menu wears the new theme";
    EXPECT_EQ(Music()->Clip(), BundleManager::BackgroundMusic);
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, Garden);
}

} // namespace
} // namespace pagelift::test
