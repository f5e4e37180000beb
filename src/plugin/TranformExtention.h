#pragma once

#include <functional>

namespace pagelift {
class GameObject;
}

namespace pagelift::plugin {

// Helpers over the object tree. Object templates are factories that build an
// object tree under a given parent.
class TranformExtention {
public:
    using Template = std::function<GameObject*(GameObject* parent)>;

    // Destroys every child and detaches it at once, so the parent counts no
    // children from now on.
    static void ClearChildren(GameObject& parent);
    // Local position zero, no rotation, scale one.
    static void Reset(GameObject& object);
    // Builds `child` under `parent` and resets it; null when the template
    // builds nothing.
    static GameObject* CreateChild(GameObject& parent, const Template& child);
    static GameObject* CreateChild(GameObject& parent, const Template& child, bool activeSelf);
};

} // namespace pagelift::plugin
