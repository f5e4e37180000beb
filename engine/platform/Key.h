#pragma once

namespace pagelift {

// Keys the app reacts to by name. Printable characters arrive as text input,
// not as keys, so that any keyboard layout (and a phone's keyboard) works.
enum class Key {
    Unknown,
    Backspace,
    Delete,
    Enter,
    Escape,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

} // namespace pagelift
