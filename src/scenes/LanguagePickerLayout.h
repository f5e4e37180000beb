#pragma once

#include <glm/glm.hpp>

namespace pagelift {

class ButtonLanguageControl;
class GameObject;

// The fold-out language picker with its Vietnamese and English buttons,
// each wired to the start-up controller's language and to the picker's own
// picture. `position` is the picker's centre from the parent's top-right
// corner; the row folds out to its right.
class LanguagePickerLayout {
public:
    static ButtonLanguageControl* Build(GameObject* parent, glm::vec2 position);
};

} // namespace pagelift
