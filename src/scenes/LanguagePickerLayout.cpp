/*
 * Builds a stack of square buttons, one for each language and one on top that carries the
 * ButtonLanguageControl. A tap on the top button goes to the control's OpenListButton, while a
 * language button passes its name to Preload and then its picture to SetImageReview. The control
 * keeps pointers to the buttons, so the language buttons have to exist before its fields are
 * filled.
 */
#include "src/scenes/LanguagePickerLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/Preload.h"
#include "src/ui/ButtonLanguageControl.h"

#include <array>
#include <string>

namespace pagelift {

namespace {

constexpr float Side = 72.0f;

struct Language {
    const char* name;
    SpritePtr picture;
};

} // namespace

ButtonLanguageControl* LanguagePickerLayout::Build(GameObject* parent, glm::vec2 position)
{
    GameObject* holder = UiFactory::CreateElement("LanguagePicker", parent, {Side, Side});
    SceneKit::Place(*holder, {1.0f, 1.0f}, position, {Side, Side});
    // Button 0 is the non-English language, button 1 English.
    static const std::array<Language, 2> languages { {
        { "Vietnamese", Pictures::Badge({0.85f, 0.1f, 0.1f, 1.0f}, {0.85f, 0.1f, 0.1f, 1.0f}, Pictures::Mark::Star) },
        { "English", Pictures::Badge({0.1f, 0.2f, 0.6f, 1.0f}, {0.92f, 0.92f, 0.92f, 1.0f}) },
    } };
    std::vector<Button*> buttons;
    for (const Language& language : languages) {
        Button* button = UiFactory::CreateButton(language.name, holder, "", {Side, Side});
        button->GetGameObject().GetComponent<Image>()->sprite = language.picture;
        button->GetGameObject().FindChild("Text")->SetActive(false);
        // Same anchor, offset and size as the top button, so the squares coincide when built.
        SceneKit::Place(button->GetGameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {Side, Side});
        buttons.push_back(button);
    }
    // Drawn last, so the folded buttons rest under it.
    Button* own = UiFactory::CreateButton("ButtonLanguage", holder, "", {Side, Side});
    own->GetGameObject().FindChild("Text")->SetActive(false);
    SceneKit::Place(own->GetGameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {Side, Side});
    auto* picker = own->GetGameObject().AddComponent<ButtonLanguageControl>();
    picker->button = own;
    picker->reviewImage = own->GetGameObject().GetComponent<Image>();
    // The slots follow the order of the languages array, so reordering the array also changes
    // which language each slot opens.
    picker->listButtonLanguage = { buttons[0], buttons[1] };
    own->onClick.Add(picker, [picker] { picker->OpenListButton(); });
    for (std::size_t i = 0; i < languages.size(); ++i) {
        // The click handler outlives this loop, so it captures its own copies of the name and
        // picture instead of references to locals.
        const std::string name = languages[i].name;
        const SpritePtr picture = languages[i].picture;
        buttons[i]->onClick.Add(picker, [picker, name, picture] {
            if (Preload::Instance)
                Preload::Instance->SetLanguage(name);
            else
                DebugUtils::PrintLog("LanguagePicker", "SetLanguage", "no start-up controller", DebugUtils::LogType::Warning);
            // Runs after both branches, so the picture changes even when there is no Preload
            // instance to take the language.
            picker->SetImageReview(picture);
        });
    }
    return picker;
}

} // namespace pagelift
