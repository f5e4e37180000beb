/*
 * Builds each control as a small tree of game objects. CreateElement makes an object with a
 * RectTransform, CreateImage and CreateText put a graphic on such an object, and the control
 * builders combine these and hand the parts to the control's component. Inner parts scale with the
 * control's height, so one size sets the look of the whole. Parts that are only for show do not
 * take the pointer, which leaves presses to the graphic behind them.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace pagelift {

namespace {

const glm::vec4 ControlColour {0.96f, 0.96f, 0.96f, 1.0f};
const glm::vec4 LabelColour {0.2f, 0.2f, 0.2f, 1.0f};
const glm::vec4 AccentColour {0.20f, 0.55f, 0.95f, 1.0f};

// The object must already have a RectTransform, as everything made through CreateElement does.
RectTransform& RectOf(GameObject& object)
{
    return *object.GetComponent<RectTransform>();
}

} // namespace

Canvas* UiFactory::CreateCanvas(const std::string& name)
{
    GameObject* object = GameObject::Create(name);
    object->AddComponent<RectTransform>();
    return object->AddComponent<Canvas>();
}

EventSystem* UiFactory::CreateEventSystem()
{
    return GameObject::Create("EventSystem")->AddComponent<EventSystem>();
}

GameObject* UiFactory::CreateElement(const std::string& name, GameObject* parent, glm::vec2 size)
{
    GameObject* object = GameObject::Create(name, parent);
    object->AddComponent<RectTransform>()->sizeDelta = size;
    return object;
}

Image* UiFactory::CreateImage(const std::string& name, GameObject* parent, glm::vec2 size, glm::vec4 colour,
    SpritePtr sprite)
{
    auto* image = CreateElement(name, parent, size)->AddComponent<Image>();
    image->colour = colour;
    image->sprite = std::move(sprite);
    return image;
}

Text* UiFactory::CreateText(const std::string& name, GameObject* parent, const std::string& text, float fontSize,
    glm::vec2 size)
{
    auto* label = CreateElement(name, parent, size)->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->colour = LabelColour;
    return label;
}

// The background, the Button and the target graphic share one object, with the label as its child.
// Text turns raycastTarget off in its constructor, so a press on the label goes to the background.
// The font is 0.4 of the height: a button 50 units high gets 20-unit text.
Button* UiFactory::CreateButton(const std::string& name, GameObject* parent, const std::string& label, glm::vec2 size)
{
    Image* background = CreateImage(name, parent, size, ControlColour);
    auto* button = background->GetGameObject().AddComponent<Button>();
    button->targetGraphic = background;
    Text* text = CreateText("Text", &background->GetGameObject(), label, size.y * 0.4f, size);
    RectOf(text->GetGameObject()).Stretch();
    text->alignment = TextAnchor::MiddleCenter;
    return button;
}

Toggle* UiFactory::CreateToggle(const std::string& name, GameObject* parent, const std::string& label, glm::vec2 size)
{
    GameObject* root = CreateElement(name, parent, size);
    auto* toggle = root->AddComponent<Toggle>();
    // The whole row takes the pointer, not only the box.
    root->AddComponent<Image>()->colour = glm::vec4(0.0f);
    Image* box = CreateImage("Background", root, {size.y, size.y}, ControlColour);
    // For a 200 x 40 toggle the box is 40 x 40 at the left edge and the checkmark inside it 24 x
    // 24.
    RectOf(box->GetGameObject()).Place({0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {size.y, size.y});
    Image* check = CreateImage("Checkmark", &box->GetGameObject(), {size.y * 0.6f, size.y * 0.6f}, AccentColour);
    check->raycastTarget = false;
    Text* text = CreateText("Label", root, label, size.y * 0.5f, {size.x - size.y * 1.25f, size.y});
    // The label starts a quarter of the height past the box and takes the rest of the row: at 200
    // x 40 it begins at 50 and is 150 wide. The width must be more than 1.25 times the height, or
    // nothing is left for the label.
    RectOf(text->GetGameObject()).Place({0.0f, 0.5f}, {0.0f, 0.5f}, {size.y * 1.25f, 0.0f}, {size.x - size.y * 1.25f, size.y});
    text->alignment = TextAnchor::MiddleLeft;
    // The two graphics have separate roles: the box is the one the Selectable base works on, while
    // Toggle itself switches the checkmark on and off.
    toggle->targetGraphic = box;
    toggle->checkGraphic = check;
    return toggle;
}

Slider* UiFactory::CreateSlider(const std::string& name, GameObject* parent, glm::vec2 size)
{
    Image* background = CreateImage(name, parent, size, {0.75f, 0.75f, 0.75f, 1.0f});
    auto* slider = background->GetGameObject().AddComponent<Slider>();
    Image* fill = CreateImage("Fill", &background->GetGameObject(), {0.0f, 0.0f}, AccentColour);
    // Neither the fill nor the handle takes the pointer, so the background, which carries the
    // Slider, is hit along its whole length.
    fill->raycastTarget = false;
    // With the pivot on the left edge, a wider fill grows to the right only.
    RectOf(fill->GetGameObject()).pivot = {0.0f, 0.5f};
    Image* handle = CreateImage("Handle", &background->GetGameObject(), {size.y * 0.6f, size.y * 0.6f}, ControlColour);
    handle->raycastTarget = false;
    slider->fillRect = &RectOf(fill->GetGameObject());
    slider->handleRect = &RectOf(handle->GetGameObject());
    slider->targetGraphic = handle;
    return slider;
}

InputField* UiFactory::CreateInputField(const std::string& name, GameObject* parent, const std::string& placeholder,
    glm::vec2 size)
{
    Image* background = CreateImage(name, parent, size, {1.0f, 1.0f, 1.0f, 1.0f});
    auto* field = background->GetGameObject().AddComponent<InputField>();
    // The hint and the typed text share inset, font size and alignment, so typing begins where the
    // hint stood. A field 40 units high has an inset of 8 and 18-unit text.
    const float inset = size.y * 0.2f;
    Text* hint = CreateText("Placeholder", &background->GetGameObject(), placeholder, size.y * 0.45f, size);
    RectOf(hint->GetGameObject()).Stretch(inset);
    hint->alignment = TextAnchor::MiddleLeft;
    hint->colour = {0.5f, 0.5f, 0.5f, 1.0f};
    hint->wordWrap = false;
    Text* text = CreateText("Text", &background->GetGameObject(), "", size.y * 0.45f, size);
    RectOf(text->GetGameObject()).Stretch(inset);
    text->alignment = TextAnchor::MiddleLeft;
    // Without wrapping, a long entry runs on in one line instead of breaking into a second one
    // below.
    text->wordWrap = false;
    field->textComponent = text;
    field->placeholder = hint;
    field->targetGraphic = background;
    return field;
}

// The view object carries the backdrop, the mask and the ScrollRect; its child "Content" carries
// the layout group and is what the ScrollRect moves.
ScrollRect* UiFactory::CreateScrollList(const std::string& name, GameObject* parent, ListLayout layout, glm::vec2 size)
{
    Image* view = CreateImage(name, parent, size, {0.0f, 0.0f, 0.0f, 0.15f});
    GameObject& viewObject = view->GetGameObject();
    viewObject.AddComponent<RectMask>();
    auto* scroll = viewObject.AddComponent<ScrollRect>();
    GameObject* content = CreateElement("Content", &viewObject, size);
    RectTransform& contentRect = RectOf(*content);
    // Anchors and pivot all sit at the top-left corner with no offset, so the list begins at the
    // view's top left and a change of size extends it right and down.
    contentRect.anchorMin = contentRect.anchorMax = {0.0f, 1.0f};
    contentRect.pivot = {0.0f, 1.0f};
    contentRect.anchoredPosition = {0.0f, 0.0f};
    LayoutGroup* group = nullptr;
    // Each ListLayout value needs a case here, since the group is used straight after the switch.
    switch (layout) {
    case ListLayout::Horizontal: group = content->AddComponent<HorizontalLayoutGroup>(); break;
    case ListLayout::Vertical: group = content->AddComponent<VerticalLayoutGroup>(); break;
    case ListLayout::Grid: group = content->AddComponent<GridLayoutGroup>(); break;
    }
    group->fitContent = true;
    scroll->content = &contentRect;
    // Exactly one direction is on: a grid scrolls vertically, as a vertical list does.
    scroll->horizontal = layout == ListLayout::Horizontal;
    scroll->vertical = layout != ListLayout::Horizontal;
    return scroll;
}

} // namespace pagelift
