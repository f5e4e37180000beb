/*
 * Makes the labels, buttons and overlay windows that the scenes share, on top of UiFactory. Plain
 * sets the common label style, Phrase adds translation to it, and IconButton builds its caption
 * with Phrase. The objects belong to the parent passed in; the pointers returned are for further
 * set-up.
 */
#include "src/scenes/SceneKit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/scenes/Pictures.h"
#include "src/ui/LocalizedText.h"

namespace pagelift {

// The object must have a RectTransform, since the result is dereferenced unchecked.
RectTransform& SceneKit::RectOf(GameObject& object)
{
    return *object.GetComponent<RectTransform>();
}

// Uses the anchor as the pivot too, so a corner anchor with an offset sets the gap between
// matching corners, whatever the size.
void SceneKit::Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size)
{
    RectOf(object).Place(anchor, anchor, position, size);
}

Text* SceneKit::Plain(const std::string& name, GameObject* parent, const std::string& text, float fontSize,
    glm::vec2 size, TextAnchor alignment)
{
    Text* label = UiFactory::CreateText(name, parent, text, fontSize, size);
    label->colour = Ink;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

Text* SceneKit::Phrase(const std::string& name, GameObject* parent, const std::string& phrase, float fontSize,
    glm::vec2 size, TextAnchor alignment)
{
    Text* label = Plain(name, parent, "", fontSize, size, alignment);
    auto* translated = label->GetGameObject().AddComponent<LocalizedText>();
    translated->phrase = phrase;
    translated->text = label;
    // Both fields must be set by now, as this fills the label that was created empty.
    translated->Refresh();
    return label;
}

Button* SceneKit::IconButton(const std::string& name, GameObject* parent, SpritePtr picture, float diameter,
    const std::string& phrase)
{
    Button* button = UiFactory::CreateButton(name, parent, "", {diameter, diameter});
    GameObject& object = button->GetGameObject();
    object.GetComponent<Image>()->sprite = std::move(picture);
    object.FindChild("Text")->SetActive(false);
    Text* caption = Phrase("Caption", &object, phrase, 34.0f, {diameter + 160.0f, 50.0f});
    // The caption's lower edge hangs 36 units below the button; being 50 high, it reaches 14 units
    // up into the button's square.
    Place(caption->GetGameObject(), {0.5f, 0.0f}, {0.0f, -36.0f}, {diameter + 160.0f, 50.0f});
    return button;
}

Button* SceneKit::TextButton(const std::string& name, GameObject* parent, const std::string& phrase, glm::vec2 size,
    glm::vec4 colour)
{
    Button* button = UiFactory::CreateButton(name, parent, "", size);
    GameObject& object = button->GetGameObject();
    // Half-size picture with fully round ends: 400 by 120 gives 200 by 60 pixels and a radius of
    // 30.
    object.GetComponent<Image>()->sprite = Pictures::Rounded({int(size.x / 2), int(size.y / 2)}, size.y / 4.0f, colour);
    Text* caption = object.FindChild("Text")->GetComponent<Text>();
    caption->colour = glm::vec4(1.0f);
    auto* translated = caption->GetGameObject().AddComponent<LocalizedText>();
    translated->phrase = phrase;
    translated->text = caption;
    translated->Refresh();
    return button;
}

// The window is a child of the veil, so hiding the veil hides both. `veil` may be null when the
// caller doesn't need it.
GameObject* SceneKit::Overlay(const std::string& name, GameObject* parent, glm::vec2 size, GameObject** veil)
{
    Image* shade = UiFactory::CreateImage(name, parent, {1920.0f, 1080.0f}, {0.0f, 0.0f, 0.0f, 0.55f});
    GameObject* root = &shade->GetGameObject();
    RectOf(*root).Stretch();
    Image* window = UiFactory::CreateImage("Window", root, size, glm::vec4(1.0f),
        Pictures::Rounded({int(size.x / 2), int(size.y / 2)}, 36.0f, Paper));
    if (veil)
        *veil = root;
    return &window->GetGameObject();
}

} // namespace pagelift
