#pragma once

#include "src/ui/ModalDatabase.h"

namespace pagelift {

class GameObject;

// The app's dialog templates on the 1920x1080 canvas: "Default" (title,
// body, two button slots, a picture for each button colour) and "Loading"
// (a body with a spinner).
class ModalTemplates {
public:
    static ModalDatabase Database();
    static GameObject* BuildGeneric(GameObject* parent);
    static GameObject* BuildLoading(GameObject* parent);
};

} // namespace pagelift
