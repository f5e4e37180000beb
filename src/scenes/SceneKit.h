#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextLayout.h"

#include <glm/glm.hpp>

#include <string>

namespace pagelift {

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;

// The look shared by the menu and the theme screens on the 1920x1080
// reference: their colours, translated labels, round icon buttons with a
// caption under them, and framed overlay windows.
class SceneKit {
public:
    static constexpr glm::vec4 Ink { 0.16f, 0.18f, 0.24f, 1.0f };
    static constexpr glm::vec4 Paper { 0.98f, 0.98f, 0.97f, 1.0f };
    static constexpr glm::vec4 Sky { 0.93f, 0.95f, 0.98f, 1.0f };
    static constexpr glm::vec4 Accent { 0.18f, 0.55f, 0.86f, 1.0f };
    static constexpr glm::vec4 Sun { 0.96f, 0.66f, 0.12f, 1.0f };
    static constexpr glm::vec4 Leaf { 0.18f, 0.68f, 0.36f, 1.0f };
    static constexpr glm::vec4 Slate { 0.45f, 0.48f, 0.55f, 1.0f };

    static RectTransform& RectOf(GameObject& object);
    static void Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);

    // A label that shows the translation of `phrase` in the current language.
    static Text* Phrase(const std::string& name, GameObject* parent, const std::string& phrase, float fontSize,
        glm::vec2 size, TextAnchor alignment = TextAnchor::MiddleCenter);
    static Text* Plain(const std::string& name, GameObject* parent, const std::string& text, float fontSize,
        glm::vec2 size, TextAnchor alignment = TextAnchor::MiddleCenter);

    // A round button of `diameter` showing `picture`, with a translated
    // caption under it; the button's object is named `name`.
    static Button* IconButton(const std::string& name, GameObject* parent, SpritePtr picture, float diameter,
        const std::string& phrase);
    // A rounded text button with a translated caption.
    static Button* TextButton(const std::string& name, GameObject* parent, const std::string& phrase, glm::vec2 size,
        glm::vec4 colour);

    // A full-screen veil that takes every touch behind it, holding a framed
    // window of `size` in its middle; returns the window.
    static GameObject* Overlay(const std::string& name, GameObject* parent, glm::vec2 size, GameObject** veil);
};

} // namespace pagelift
