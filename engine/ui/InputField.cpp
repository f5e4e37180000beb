/*
 * Edits a UTF-8 string through typed text and keys, with the caret kept as a byte offset into it.
 * Edits that alter the string end in Changed, which updates the label and then tells the
 * listeners, while caret moves write only caret_. The visible caret is not moved at once:
 * LateUpdate places it from caret_ and the label's last layout.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace pagelift {

void InputField::SetText(std::string text)
{
    if (characterLimit > 0 && Utf8::Length(text) > characterLimit) {
        // The limit counts code points but resize takes bytes, so decoding finds the cut: with a
        // limit of 3, "naïve" gives end 1, 2, 4 and keeps the four bytes of "naï".
        std::size_t end = 0;
        for (std::size_t n = 0; n < characterLimit; ++n)
            Utf8::Decode(text, end, end);
        text.resize(end);
    }
    // Compared after the cut, so with a limit of 3 setting "abcd" over "abc" notifies nobody.
    if (text == text_)
        return;
    text_ = std::move(text);
    caret_ = std::min(caret_, text_.size());
    Changed();
}

// Focus is not stored here; it is the event system's selection, and false when there is no event
// system.
bool InputField::IsFocused() const
{
    EventSystem* system = EventSystem::Current();
    return system && system->Selected() == &GetGameObject();
}

void InputField::Changed()
{
    if (Text* label = textComponent.Get())
        label->SetText(text_);
    onValueChanged.Invoke(text_);
}

void InputField::Insert(const std::string& utf8)
{
    std::string accepted;
    // The inner min stops the unsigned subtraction from wrapping when the text is already over the
    // limit: limit 5 and length 8 give 5 - 5 = 0.
    std::size_t room = characterLimit > 0 ? characterLimit - std::min(characterLimit, Utf8::Length(text_)) : SIZE_MAX;
    // Decode moves i past each code point, so the loop has no increment and a skipped character
    // cannot stall it or use up room.
    for (std::size_t i = 0; i < utf8.size() && room > 0;) {
        const std::size_t start = i;
        const char32_t c = Utf8::Decode(utf8, i, i);
        // Control characters are keys, not text; a line break only where allowed.
        if ((c < 0x20 && !(c == '\n' && multiLine)) || c == 0x7F)
            continue;
        accepted.append(utf8, start, i - start);
        --room;
    }
    if (accepted.empty())
        return;
    text_.insert(caret_, accepted);
    // The caret moves by bytes, room by code points: "é" adds 2 here but took 1 from room.
    caret_ += accepted.size();
    Changed();
}

void InputField::OnText(const std::string& utf8)
{
    if (IsInteractable())
        Insert(utf8);
}

void InputField::OnKey(Key key)
{
    if (!IsInteractable())
        return;
    switch (key) {
    case Key::Backspace:
        if (caret_ > 0) {
            // Steps back a whole code point: in "aé" with the caret at 3, previous is 1 and two
            // bytes go.
            const std::size_t previous = Utf8::Previous(text_, caret_);
            text_.erase(previous, caret_ - previous);
            caret_ = previous;
            Changed();
        }
        return;
    case Key::Delete:
        if (caret_ < text_.size()) {
            // Decode writes the end of the code point into next, and the caret stays put.
            std::size_t next = caret_;
            Utf8::Decode(text_, caret_, next);
            text_.erase(caret_, next - caret_);
            Changed();
        }
        return;
    case Key::Left: caret_ = Utf8::Previous(text_, caret_); return;
    case Key::Right:
        if (caret_ < text_.size())
            Utf8::Decode(text_, caret_, caret_);
        return;
    case Key::Home: caret_ = 0; return;
    case Key::End: caret_ = text_.size(); return;
    case Key::Enter:
        // The line break goes through Insert, so it counts towards the limit. In a single line
        // Enter only clears the selection; onEndEdit is invoked from OnDeselect.
        if (multiLine) {
            Insert("\n");
        } else if (EventSystem* system = EventSystem::Current()) {
            system->SetSelected(nullptr);
        }
        return;
    default: return;
    }
}

// Fires even when nothing was edited; listeners that care must compare the text themselves.
void InputField::OnDeselect()
{
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerDown(PointerEventData& data)
{
    Text* label = textComponent.Get();
    RectTransform* rect = label ? label->GetRectTransform() : nullptr;
    glm::vec2 local;
    if (!rect || !Canvas::ScreenToLocal(*rect, data.position, local)) {
        caret_ = text_.size();
        return;
    }
    // The layout is in screen pixels from the text's top-left corner.
    const RectTransform::Rect area = rect->GetRect();
    const float scale = label->LastPixelScale() > 0.0f ? label->LastPixelScale() : 1.0f;
    // Units become pixels and y turns downwards: with area.min.x -100, area.max.y 20 and scale 2,
    // local (-40, 5) becomes (120, 30).
    const glm::vec2 inLayout {(local.x - area.min.x) * scale, (area.max.y - local.y) * scale};
    caret_ = std::min(label->LastLayout().OffsetAt(inLayout), text_.size());
}

void InputField::PlaceCaret()
{
    Text* label = textComponent.Get();
    if (!label)
        return;
    if (!caret) {
        // A child of the label, so that the position below is in the label's own space.
        GameObject* object = GameObject::Create("Caret", &label->GetGameObject());
        object->AddComponent<RectTransform>();
        caret = object->AddComponent<Image>();
        caret->raycastTarget = false;
        caret->colour = label->colour;
    }
    Image* image = caret.Get();
    // Shown in the first half of each second: on at 7.3, off at 7.6.
    const bool blinkOn = std::fmod(Engine::Current().Time(), 1.0) < 0.5;
    image->SetEnabled(IsFocused() && blinkOn);
    const float scale = label->LastPixelScale() > 0.0f ? label->LastPixelScale() : 1.0f;
    const TextLayout& layout = label->LastLayout();
    const TextLayout::CaretStop stop = layout.CaretAt(caret_);
    const float lineHeight = layout.LineHeight() > 0.0f ? layout.LineHeight() / scale : label->fontSize;
    RectTransform* rect = image->GetRectTransform();
    // The reverse of the mapping in OnPointerDown, from the top-left anchor: a stop at (120, 30)
    // with scale 2 lands at (60, -15). The width stays 2 units up to font size 25, then grows.
    rect->Place({0.0f, 1.0f}, {0.0f, 1.0f}, {stop.position.x / scale, -stop.position.y / scale},
        {std::max(2.0f, label->fontSize * 0.08f), lineHeight});
}

void InputField::LateUpdate()
{
    // The base call keeps the tint up to date; this override would otherwise replace it.
    Selectable::LateUpdate();
    if (Graphic* shown = placeholder.Get())
        shown->SetEnabled(text_.empty());
    PlaceCaret();
}

} // namespace pagelift
