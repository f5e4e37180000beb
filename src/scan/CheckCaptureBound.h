#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pagelift {

class ArCameraBehaviour;
class GameObject;
class Text;

// The framing indicator of the scan scene: "Good" while the page lies wholly
// inside the camera image, "Bad" while part of it lies outside. It follows
// the region capture's bounds signals, which come once per change.
class CheckCaptureBound : public Component {
public:
    Ref<GameObject> Good;
    Ref<GameObject> Bad;
    Ref<Text> textGood;
    Ref<Text> textBad;
    // Whose region capture raises the signals.
    Ref<ArCameraBehaviour> arCamera;

    void InBound();
    void OutBound();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Listen();
    bool started_ = false;
};

} // namespace pagelift
