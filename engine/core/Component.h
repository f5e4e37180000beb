#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace pagelift {

class GameObject;
class Transform;

// A piece of behaviour attached to a GameObject. The engine calls its hooks:
// Awake once, when its object is first active; OnEnable and OnDisable as it
// becomes active and enabled or stops being so; Start once, before its first
// Update; Update and LateUpdate every frame; OnGUI while the immediate-mode
// overlay is drawn; OnDestroy once, at the end of the frame it was destroyed in.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Starts a routine owned by this component; it runs at once up to its
    // first wait and stops when the component is destroyed or its object
    // deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

protected:
    Component() = default;

    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    virtual void Update() { }
    virtual void LateUpdate() { }
    virtual void OnGUI() { }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }

private:
    friend class GameObject;
    friend class Engine;

    // Brings the hooks in line with whether the component should be live.
    void Refresh();
    void RunStart();
    void Retire();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool retired_ = false;
};

} // namespace pagelift
