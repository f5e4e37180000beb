#pragma once

#include "engine/core/Component.h"

namespace pagelift {

class ImageTargetBehaviour;

// The found and lost notices of the image target on the same object. The
// default handling shows the object's children while the page is tracked
// and hides them when it is lost; app handlers derive from this class and
// call the base first.
class DefaultTrackableEventHandler : public Component {
public:
    virtual void OnTrackingFound();
    virtual void OnTrackingLost();

protected:
    // The target this handler listens to, or nullptr if its object has none.
    ImageTargetBehaviour* Trackable() const;
};

} // namespace pagelift
