/*
 * Creates the login canvas from back to front: background, title, card with its widgets, then the
 * exit button. The LoginController is added to the canvas object before any widget, because the
 * button handlers capture it. Data reaches it through inputDeviceID, which points at the code
 * field, and control reaches it through OnClickLogin and ExitsApp.
 */
#include "src/scenes/LoginScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/scenes/Pictures.h"
#include "src/scenes/SceneKit.h"
#include "src/server/LoginController.h"
#include "src/shell/SceneNameEnum.h"
#include "src/ui/LocalizedText.h"

namespace pagelift {

namespace {

constexpr glm::vec2 CardSize { 1000.0f, 600.0f };

GameObject* BuildCard(GameObject* root)
{
    // Drawn at half the card's measure, 500 x 300 for 1000 x 600, and kept for later builds
    // because it is static.
    static const SpritePtr card = Pictures::Rounded({500, 300}, 36.0f, SceneKit::Paper);
    Image* panel = UiFactory::CreateImage("LoginCard", root, CardSize, glm::vec4(1.0f), card);
    GameObject* object = &panel->GetGameObject();
    SceneKit::Place(*object, {0.5f, 0.5f}, {0.0f, -90.0f}, CardSize);
    return object;
}

} // namespace

void LoginScene::Build()
{
    Canvas* canvas = UiFactory::CreateCanvas(std::string(SceneNameEnum::Name(SceneName::Login)));
    GameObject* root = &canvas->GetGameObject();
    auto* controller = root->AddComponent<LoginController>();

    Image* background = UiFactory::CreateImage("Background", root, {1920.0f, 1080.0f}, SceneKit::Sky);
    SceneKit::RectOf(background->GetGameObject()).Stretch();
    Text* title = SceneKit::Plain("Title", root, "pagelift", 120.0f, {1200.0f, 170.0f});
    title->colour = SceneKit::Sun;
    SceneKit::Place(title->GetGameObject(), {0.5f, 1.0f}, {0.0f, -90.0f}, {1200.0f, 170.0f});

    GameObject* card = BuildCard(root);
    Text* prompt = SceneKit::Phrase("Prompt", card, "Enter the login code from your operator", 44.0f, {880.0f, 90.0f});
    prompt->colour = SceneKit::Ink;
    // Measured from the card's top centre, so the negative y moves the prompt down into the card.
    SceneKit::Place(prompt->GetGameObject(), {0.5f, 1.0f}, {0.0f, -70.0f}, {880.0f, 90.0f});

    InputField* code = UiFactory::CreateInputField("InputDeviceID", card, "", {760.0f, 120.0f});
    SceneKit::Place(code->GetGameObject(), {0.5f, 0.5f}, {0.0f, 20.0f}, {760.0f, 120.0f});
    code->GetGameObject().GetComponent<Image>()->sprite = Pictures::Rounded({380, 60}, 16.0f, SceneKit::Sky);
    // The placeholder may be something other than a Text; the cast then gives null and the hint is
    // left without translation.
    if (auto* hint = dynamic_cast<Text*>(code->placeholder.Get())) {
        auto* translated = hint->GetGameObject().AddComponent<LocalizedText>();
        translated->phrase = "Login code";
        translated->text = hint;
        // Comes last because the phrase and its target text both have to be set before a refresh
        // can use them.
        translated->Refresh();
    }
    controller->inputDeviceID = code;

    Button* login = SceneKit::TextButton("ButtonLogin", card, "Log in", {420.0f, 120.0f}, SceneKit::Accent);
    SceneKit::Place(login->GetGameObject(), {0.5f, 0.0f}, {0.0f, 80.0f}, {420.0f, 120.0f});
    login->onClick.Add(controller, [controller] { controller->OnClickLogin(); });

    // The corner radius of 60 is half the 120 side, which turns the rounded square into a full
    // disc.
    static const SpritePtr cross = Pictures::Rounded({120, 120}, 60.0f, SceneKit::Slate, Pictures::Mark::Cross);
    Button* exit = SceneKit::IconButton("ButtonExit", root, cross, 120.0f, "Exit");
    SceneKit::Place(exit->GetGameObject(), {1.0f, 1.0f}, {-130.0f, -110.0f}, {120.0f, 120.0f});
    exit->onClick.Add(controller, [controller] { controller->ExitsApp(); });
}

} // namespace pagelift
