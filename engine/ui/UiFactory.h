#pragma once

#include "engine/gfx/Sprite.h"

#include <glm/glm.hpp>

#include <string>

namespace pagelift {

class Button;
class Canvas;
class EventSystem;
class GameObject;
class Image;
class InputField;
class ScrollRect;
class Slider;
class Text;
class Toggle;

// Builds the standard controls with their usual parts, named so that tests
// and code find them: a button's label is "Text", a slider has "Fill" and
// "Handle", a scroll list's items go under its "Content".
class UiFactory {
public:
    enum class ListLayout { Horizontal, Vertical, Grid };

    static Canvas* CreateCanvas(const std::string& name = "Canvas");
    static EventSystem* CreateEventSystem();
    // An object with a RectTransform (size in reference units).
    static GameObject* CreateElement(const std::string& name, GameObject* parent, glm::vec2 size = {100.0f, 100.0f});

    static Image* CreateImage(const std::string& name, GameObject* parent, glm::vec2 size, glm::vec4 colour = glm::vec4(1.0f),
        SpritePtr sprite = nullptr);
    static Text* CreateText(const std::string& name, GameObject* parent, const std::string& text, float fontSize,
        glm::vec2 size);
    static Button* CreateButton(const std::string& name, GameObject* parent, const std::string& label, glm::vec2 size);
    static Toggle* CreateToggle(const std::string& name, GameObject* parent, const std::string& label, glm::vec2 size);
    static Slider* CreateSlider(const std::string& name, GameObject* parent, glm::vec2 size);
    static InputField* CreateInputField(const std::string& name, GameObject* parent, const std::string& placeholder,
        glm::vec2 size);
    static ScrollRect* CreateScrollList(const std::string& name, GameObject* parent, ListLayout layout, glm::vec2 size);
};

} // namespace pagelift
