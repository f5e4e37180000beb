/*
 * Exercises a language picker on a live canvas, with the fixture's driver supplying clicks and
 * frame time. Each test sets the current language first and then calls Build, because the picker's
 * opening picture is checked against the language in force at that moment. A press on the picker
 * unfolds the language buttons, and a press on one of those changes both the stored language and
 * the picture before the row folds back. The tests share the picker and the button list, whose
 * order gives the expected place of each button in the row.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "src/scenes/Pictures.h"
#include "engine/ui/Button.h"
#include "src/ui/ButtonLanguageControl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace pagelift::test {
namespace {

// A picker at (300, 500) with the Vietnamese and the English button resting
// under it; each language button is wired, as in a scene, to the language
// and to the picker's picture.
class ButtonLanguageControlTest : public AppUiTest {
protected:
    void Build()
    {
        Canvas* canvas = UiFactory::CreateCanvas();
        UiFactory::CreateEventSystem();
        GameObject* root = &canvas->GetGameObject();
        canvasRoot = root;
        GameObject* holder = UiFactory::CreateElement("Languages", root, {10.0f, 10.0f});
        holder->GetComponent<RectTransform>()->Place({0.0f, 0.0f}, {0.5f, 0.5f}, {300.0f, 500.0f}, {10.0f, 10.0f});
        for (const char* name : { "Vietnamese", "English" }) {
            Button* button = UiFactory::CreateButton(name, holder, "", {64.0f, 64.0f});
            // Comparing with a std::string compares the text; two plain char pointers would
            // compare addresses.
            button->GetGameObject().GetComponent<Image>()->sprite = name == std::string("English") ? english : vietnamese;
            buttons.push_back(button);
        }
        Button* own = UiFactory::CreateButton("Picker", holder, "", {64.0f, 64.0f});
        picker = own->GetGameObject().AddComponent<ButtonLanguageControl>();
        picker->button = own;
        picker->reviewImage = own->GetGameObject().GetComponent<Image>();
        // The order here sets the places in the row: index 0 opens nearest the picker and index 1
        // one step further out.
        picker->listButtonLanguage = { buttons[0], buttons[1] };
        own->onClick.Add(this, [this] { picker->OpenListButton(); });
        for (Button* button : buttons) {
            const std::string language = button->GetGameObject().Name();
            const SpritePtr sprite = button->GetGameObject().GetComponent<Image>()->sprite;
            // Language and sprite are captured by value, since both locals end with this pass of
            // the loop while the handler runs later, on a click.
            button->onClick.Add(this, [this, language, sprite] {
                Preload::Instance->SetLanguage(language);
                picker->SetImageReview(sprite);
            });
        }
        // The handlers above reach the language through Preload::Instance, so the component must
        // exist, but it is disabled before the first frame so that it does no work of its own.
        GameObject::Create("Preload")->AddComponent<Preload>()->SetEnabled(false);
        driver.Frames(1);
    }

    float X(int index) const { return buttons[index]->GetGameObject().GetComponent<RectTransform>()->anchoredPosition.x; }

    SpritePtr vietnamese = Pictures::Badge({0.85f, 0.1f, 0.1f, 1.0f}, {0.85f, 0.1f, 0.1f, 1.0f}, Pictures::Mark::Star);
    SpritePtr english = Pictures::Badge({0.1f, 0.2f, 0.6f, 1.0f}, {0.9f, 0.9f, 0.9f, 1.0f});
    std::vector<Button*> buttons;
    ButtonLanguageControl* picker = nullptr;
    GameObject* canvasRoot = nullptr;
};

TEST_F(ButtonLanguageControlTest, StartsWithThePictureOfTheCurrentLanguage)
{
    for (const char* language : { "English", "Vietnamese" }) {
        LocalizationManager::Instance().SetCurrentLanguage(language);
        Build();
        EXPECT_EQ(picker->reviewImage->sprite, language == std::string("English") ? english : vietnamese) << language;
        // The second pass builds the whole scene again, so the first canvas and Preload must go,
        // or the new objects would share their names with the old ones.
        GameObject::Destroy(canvasRoot);
        GameObject::Destroy(GameObject::Find("Preload"));
        // Build appends to this list, so without clearing it indexes 0 and 1 would still point to
        // the destroyed buttons of the first pass.
        buttons.clear();
        driver.Frames(1);
    }
}

TEST_F(ButtonLanguageControlTest, FoldsOutInARowAndBackOnAChoice)
{
    LocalizationManager::Instance().SetCurrentLanguage("English");
    Build();
    ASSERT_TRUE(driver.Click("Picker"));
    EXPECT_FALSE(picker->button->interactable) << "no press while the buttons move";
    driver.Seconds(ButtonLanguageControl::MoveSeconds + 0.1);
    EXPECT_TRUE(picker->isOpen);
    EXPECT_TRUE(picker->button->interactable);
    // Each button rests 80 units beyond the one before: index 0 at +80 and index 1 at +160. With
    // buttons 64 wide, that leaves a gap of 16.
    EXPECT_FLOAT_EQ(X(0), picker->originPos.x + 80.0f);
    EXPECT_FLOAT_EQ(X(1), picker->originPos.x + 160.0f);

    ASSERT_TRUE(driver.Click("Vietnamese"));
    EXPECT_EQ(picker->reviewImage->sprite, vietnamese) << "the picture changes at once";
    EXPECT_EQ(LocalizationManager::Instance().CurrentLanguage(), "Vietnamese");
    driver.Seconds(ButtonLanguageControl::MoveSeconds + 0.1);
    EXPECT_FALSE(picker->isOpen);
    EXPECT_FLOAT_EQ(X(0), picker->originPos.x);
    EXPECT_FLOAT_EQ(X(1), picker->originPos.x);
}

} // namespace
} // namespace pagelift::test
