/*
 * Collects pointer, key, text and scroll events as they are pushed and turns them into one frame's
 * input when BeginFrame runs. Until then a push changes nothing that the getters return, so they
 * give the same answers for the whole frame. Instance and Reset share the one object held by Slot,
 * which is made on first use.
 */
#include "engine/platform/Input.h"

#include <memory>

namespace pagelift {

namespace {

std::unique_ptr<Input>& Slot()
{
    static std::unique_ptr<Input> input = std::make_unique<Input>();
    return input;
}

} // namespace

Input& Input::Instance()
{
    return *Slot();
}

void Input::Reset()
{
    // Destroys the old object, so a reference kept from an earlier Instance call must not be used
    // afterwards.
    Slot() = std::make_unique<Input>();
}

void Input::BeginFrame()
{
    pointer_.clear();
    text_.clear();
    scroll_ = {0.0f, 0.0f};
    pressed_.fill(false);
    released_.fill(false);
    keyOrder_.clear();
    std::vector<Pending> events = std::move(pending_);
    // A moved-from vector has no promised content; clearing it makes the queue surely empty.
    pending_.clear();
    for (const Pending& event : events)
        Apply(event);
}

void Input::PushPointer(PointerEvent event)
{
    pending_.push_back({Pending::Kind::Pointer, event, Key::Unknown, false, {}});
}

void Input::PushKey(Key key, bool down)
{
    pending_.push_back({Pending::Kind::Key, {}, key, down, {}});
}

void Input::PushText(std::string utf8)
{
    pending_.push_back({Pending::Kind::Text, {}, Key::Unknown, false, std::move(utf8)});
}

void Input::PushScroll(glm::vec2 delta)
{
    // The delta travels in the position field; Apply adds it to scroll_ and records no pointer
    // event.
    pending_.push_back({Pending::Kind::Scroll, {PointerEvent::Type::Move, 0, delta}, Key::Unknown, false, {}});
}

void Input::Apply(const Pending& event)
{
    switch (event.kind) {
    case Pending::Kind::Pointer:
        pointerPosition_ = event.pointer.position;
        pointer_.push_back(event.pointer);
        return;
    case Pending::Kind::Key:
        if (event.down) {
            pressed_[Index(event.key)] = true;
            keyOrder_.push_back(event.key);
        } else {
            released_[Index(event.key)] = true;
        }
        // The last event wins: a key pressed and released within one frame sets both pressed_ and
        // released_ but ends up not held.
        held_[Index(event.key)] = event.down;
        return;
    case Pending::Kind::Text:
        text_ += event.text;
        return;
    case Pending::Kind::Scroll:
        scroll_ += event.pointer.position;
        return;
    }
}

} // namespace pagelift
