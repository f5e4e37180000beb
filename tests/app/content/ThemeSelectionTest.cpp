/*
 * Walks a booted app and its test server to the theme selection scene and checks what the player
 * sees there: which tile is marked, which buttons work, and what happens when themes, thumbnails
 * or the device's theme are lacking. Cases that need a config switch set it before Boot, then open
 * the scene and read its live objects. The thumbnail case builds a list of its own instead, to
 * choose the urls and the placeholder, and the parser case runs without the app.
 */
#include "tests/app/content/ThemeScreensFixture.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/InstructionManager.h"
#include "src/content/SelectThemeController.h"
#include "src/content/ThemeList.h"
#include "src/ui/LoadingModal.h"

namespace pagelift::test {
namespace {

using ThemeSelectionTest = ThemeScreensTest;

// Keeps the order in which the row holds its dots, so the result compares directly with the order
// of the tiles. The scene must be open, since the row is looked up by name and used at once.
std::vector<bool> DotMarks()
{
    std::vector<bool> marks;
    auto* row = UiDriver::Find("PagingDots")->GetComponent<DisplayPagingDot>();
    for (const auto& dot : *row->dots)
        marks.push_back(dot->IsSelected);
    return marks;
}

TEST(ThemeListParse, AnAbsentOrUnreadableListIsNoneAndAGoodOneKeepsItsOrder)
{
    LogCapture log;
    // In turn: no text, no JSON, a list cut short, data that is a number, and a themeId given as
    // text. The last shows that one bad entry loses the whole list.
    for (const char* text : { "", "not json", "[1, 2", "{\"data\": 5}", "{\"data\": [{\"themeId\": \"one\"}]}" })
        EXPECT_FALSE(ThemeList::Parse(text, "SelectThemeController")) << text;
    EXPECT_TRUE(log.Contains("[SelectThemeController] ConvertThemeDataToList"));
    // Ids and names both run downwards here (7 before 3, b before a), so a sort by either would
    // show.
    auto themes = ThemeList::Parse(R"({"data": [{"themeId": 7, "name": "b"}, {"themeId": 3, "name": "a"}]})", "X");
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->size(), 2u);
    EXPECT_EQ((*themes)[0].themeId, 7);
    EXPECT_EQ((*themes)[1].name, "a");
}

TEST_F(ThemeSelectionTest, TilesShowTheAccountsThemesWithTheCurrentOneMarked)
{
    GameConfigStatic::config.Config_PreviewInGame = 1;
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    ASSERT_EQ(List()->themeItems.size(), 2u);
    EXPECT_EQ(TextOf(Tile(Animals)->txtItemName), "animals");
    EXPECT_EQ(TextOf(Tile(Garden)->txtItemName), "garden");
    for (int id : { Animals, Garden })
        EXPECT_EQ(Tile(id)->imgThumbnail->sprite->name, "thumbnail") << "the thumbnail arrived for " << id;
    // Animals is the current theme: it carries the mark, cannot be selected again and offers the
    // preview. Garden is the reverse on all three.
    EXPECT_TRUE(Tile(Animals)->imgStick->ActiveSelf());
    EXPECT_FALSE(Tile(Animals)->btnSelect->interactable);
    EXPECT_TRUE(Tile(Animals)->btnPreviewTheme->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Tile(Garden)->imgStick->ActiveSelf());
    EXPECT_TRUE(Tile(Garden)->btnSelect->interactable);
    EXPECT_FALSE(Tile(Garden)->btnPreviewTheme->GetGameObject().ActiveSelf());
    EXPECT_EQ(DotMarks(), (std::vector<bool> { true, false }));
    EXPECT_FALSE(UiDriver::Find("EmptyNotice"));
}

TEST_F(ThemeSelectionTest, AThumbnailThatFailsLeavesItsPlaceholderAndTheListGoesOn)
{
    Boot();
    GameObject* holder = GameObject::Create("Holder");
    holder->AddComponent<RectTransform>();
    auto* list = holder->AddComponent<ThemeScrollview>();
    list->themeContainer = holder;
    // Kept in a variable because the checks compare pointers: a tile that still holds this very
    // sprite got no picture.
    SpritePtr placeholder = Sprite::Create(std::make_shared<Texture>(4, 4), "placeholder");
    list->themeTemplate = [&](GameObject* parent) {
        GameObject* tile = GameObject::Create("Tile", parent);
        tile->SetActive(false);
        auto* item = tile->AddComponent<ThemeItem>();
        item->imgThumbnail = UiFactory::CreateImage("Thumbnail", tile, {10.0f, 10.0f}, glm::vec4(1.0f), placeholder);
        return item;
    };
    ModalManager::Show("Loading", LoadingModalContent("Loading themes"));
    const std::string base = server.BaseUrl();
    std::vector<Theme> themes(4);
    // Only the first url brings a picture. The empty one stays empty below instead of turning into
    // the bare server address, so a theme without a url is covered too.
    const char* urls[] = { "/files/themes/1/thumbnail", "/files/themes/99/thumbnail", "", "/api/values/returnfile?fileName=x" };
    for (int i = 0; i < 4; ++i) {
        themes[i].themeId = i + 1;
        themes[i].thumbnailFileUrl = urls[i][0] ? base + urls[i] : "";
    }
    bool done = false;
    // This lambda is a coroutine and reaches its captures through the closure object, so run and
    // done both have to outlive the wait below.
    auto run = [&]() -> Routine {
        co_await list->C_GenerateThemes(themes);
        done = true;
    };
    list->StartRoutine(run());
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_EQ(list->themeItems.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->themeItems[i]->ThemeId, i + 1) << "tiles keep the theme order";
        EXPECT_EQ(list->themeItems[i]->imgThumbnail->sprite == placeholder, i != 0) << i;
    }
    driver.Seconds(1.0);
    EXPECT_EQ(ModalManager::Count(), 0) << "the loading dialogs close at the end";
}

TEST_F(ThemeSelectionTest, ADeviceWithoutAThemeSeesTheTilesUnmarkedAndCannotLeave)
{
    Boot();
    // The theme is taken away after Boot and the menu is asked for, so arriving at SelectTheme
    // proves the redirect.
    Admin("POST", "/devices/" + device.DeviceId + "/theme", { { "theme", "none" } });
    LoadingScene::Instance->LoadScene("Menu");
    ASSERT_TRUE(Settle("SelectTheme")) << "the menu sends a device without a theme here";
    EXPECT_FALSE(LoadingScene::Instance->PanelShown());
    ASSERT_EQ(List()->themeItems.size(), 2u);
    for (int id : { Animals, Garden })
        EXPECT_FALSE(Tile(id)->imgStick->ActiveSelf()) << id;
    EXPECT_EQ(DotMarks(), (std::vector<bool> { false, false }));
    // Back is refused while the device has no theme: a dialog explains it and the scene stays.
    ASSERT_TRUE(driver.Click("ButtonBack"));
    EXPECT_EQ(NewestBody(), "Theme not found. \n Please set theme. If you don't own any theme, please buy one and restart the application.");
    EXPECT_EQ(engine.ActiveSceneName(), "SelectTheme");
}

TEST_F(ThemeSelectionTest, AnEmptyAccountShowsTheNoticeAndLowersThePanel)
{
    Boot();
    // The list ends up empty because the request for the account's themes is made to fail. Open
    // dialogs are closed before the scene itself is checked.
    Fault("/api/theme/getthemebycurrentacc", "error");
    ASSERT_TRUE(Open("SelectTheme"));
    CloseDialogs();
    EXPECT_TRUE(List()->themeItems.empty());
    EXPECT_TRUE(UiDriver::Find("EmptyNotice"));
    EXPECT_FALSE(LoadingScene::Instance->PanelShown());
}

TEST_F(ThemeSelectionTest, InstructionsShowOnTheFirstVisitOnly)
{
    GameConfigStatic::config.Config_InstructionInGame = 1;
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    auto* instructions = UiDriver::Find("Instructions")->GetComponent<InstructionManager>();
    EXPECT_TRUE(instructions->InstructionPanels[0]->IsOpened);
    // The default of -1 tells a flag that was never stored from a stored one. It is already 1
    // while the panel is still open, before Skip is pressed.
    EXPECT_EQ(SettingsStore::Shared().GetInt("SelectThemeInstruction", -1), 1);
    ASSERT_TRUE(driver.Click("ButtonSkip"));
    ASSERT_TRUE(Open("SelectTheme"));
    // Looked up again, because the scene was opened a second time and the earlier pointer belongs
    // to the first visit.
    instructions = UiDriver::Find("Instructions")->GetComponent<InstructionManager>();
    EXPECT_FALSE(instructions->InstructionPanels[0]->IsOpened);
}

TEST_F(ThemeSelectionTest, PreviewOfTheCurrentThemeOpensTheModelSceneWithoutADialog)
{
    GameConfigStatic::config.Config_PreviewInGame = 1;
    Boot();
    ASSERT_TRUE(Open("SelectTheme"));
    Tile(Animals)->btnPreviewTheme->Press();
    // Counted right after the press, before another frame runs; the change of scene then gets its
    // frames from RunUntil.
    EXPECT_EQ(ModalManager::Count(), 0);
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Model"; }));
}

} // namespace
} // namespace pagelift::test
