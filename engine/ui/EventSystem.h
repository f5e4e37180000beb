#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

#include <map>

namespace pagelift {

class GameObject;

// Routes this frame's input (Input::Instance()) to the interface: pointer
// down, up, click and drag to the top-most element under the pointer across
// all canvases, keys and text to the selected element. Disabling the
// component stops all of it.
class EventSystem : public Component {
public:
    // Movement in pixels after which a press becomes a drag.
    float dragThreshold = 10.0f;

    // The last event system enabled, while it lives.
    static EventSystem* Current();

    GameObject* Selected() const { return selected_.Get(); }
    void SetSelected(GameObject* object);

    // The top-most element under a screen point, across canvases.
    static GameObject* RaycastAll(glm::vec2 screenPoint);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> pressed;
        Ref<GameObject> dragTarget;
        bool down = false;
    };

    void Down(PointerState& state);
    void Move(PointerState& state);
    void Up(PointerState& state);
    void DeliverKeyboard();

    std::map<int, PointerState> pointers_;
    Ref<GameObject> selected_;
};

} // namespace pagelift
