#include "platform/Input.h"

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
    Slot() = std::make_unique<Input>();
}

void Input::BeginFrame()
{
    pointer_.clear();
    text_.clear();
    pressed_.fill(false);
    released_.fill(false);
    keyOrder_.clear();
}

void Input::PushPointer(PointerEvent event)
{
    pointerPosition_ = event.position;
    pointer_.push_back(event);
}

void Input::PushKey(Key key, bool down)
{
    if (down) {
        pressed_[Index(key)] = true;
        keyOrder_.push_back(key);
    } else {
        released_[Index(key)] = true;
    }
    held_[Index(key)] = down;
}

void Input::PushText(std::string utf8)
{
    text_ += utf8;
}

} // namespace pagelift
