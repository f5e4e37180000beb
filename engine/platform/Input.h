#pragma once

#include "engine/platform/Key.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

namespace pagelift {

// A press, release or move of a mouse button or a finger, in screen pixels
// with the origin at the top-left. The mouse is pointer 0; fingers count up
// from 1.
struct PointerEvent {
    enum class Type { Down, Up, Move };
    Type type = Type::Move;
    int pointer = 0;
    glm::vec2 position { 0.0f };
};

// The input of one frame: pointer events in order, keys that went down or up
// this frame, keys held, and the text typed. Events pushed between frames
// (by the window while polling, or by a test) wait until BeginFrame makes
// them this frame's input, so both sources take one path.
class Input {
public:
    // The process's input; Reset gives each test a fresh one.
    static Input& Instance();
    static void Reset();

    // Starts a new frame: forgets the last frame's events, keeps held keys,
    // and delivers what was pushed since.
    void BeginFrame();

    void PushPointer(PointerEvent event);
    void PushKey(Key key, bool down);
    void PushText(std::string utf8);
    // A mouse wheel turn; positive y scrolls up (towards the top of a list).
    void PushScroll(glm::vec2 delta);

    const std::vector<PointerEvent>& PointerEvents() const { return pointer_; }
    const std::string& Text() const { return text_; }
    glm::vec2 ScrollDelta() const { return scroll_; }
    bool GetKeyDown(Key key) const { return pressed_[Index(key)]; }
    bool GetKeyUp(Key key) const { return released_[Index(key)]; }
    bool GetKey(Key key) const { return held_[Index(key)]; }
    // Keys that went down this frame, in order, repeats included.
    const std::vector<Key>& KeysPressed() const { return keyOrder_; }
    glm::vec2 PointerPosition() const { return pointerPosition_; }

    // Set while a text field has the focus: the window then asks the system
    // for text input (on a phone, its on-screen keyboard).
    bool WantsText() const { return wantsText_; }
    void SetWantsText(bool wants) { wantsText_ = wants; }

private:
    static constexpr std::size_t Keys = std::size_t(Key::Count);
    struct Pending {
        enum class Kind { Pointer, Key, Text, Scroll } kind;
        PointerEvent pointer;
        Key key = Key::Unknown;
        bool down = false;
        std::string text;
    };
    void Apply(const Pending& event);

    static std::size_t Index(Key key) { return std::size_t(key); }

    std::vector<Pending> pending_;
    std::vector<PointerEvent> pointer_;
    std::string text_;
    glm::vec2 scroll_ { 0.0f };
    std::array<bool, Keys> pressed_ {};
    std::array<bool, Keys> released_ {};
    std::array<bool, Keys> held_ {};
    std::vector<Key> keyOrder_;
    glm::vec2 pointerPosition_ { 0.0f };
    bool wantsText_ = false;
};

} // namespace pagelift
