#pragma once

#include "engine/ar/DefaultTrackableEventHandler.h"
#include "engine/gfx/Texture.h"

#include <string>

namespace pagelift {

class GameObject;

// The app's handler on every prepared target: while its page is tracked the
// model of the same name is shown with the live capture as its texture and
// its narration plays in the current language; when the page is lost the
// model is hidden and the narration stops.
class ModifyTrackableEventHandler : public DefaultTrackableEventHandler {
public:
    void OnTrackingFound() override;
    void OnTrackingLost() override;

    // Puts `texture`'s picture into "_MainTex" of every renderer's own
    // material in `model` and its active descendants.
    static void BindTexture(GameObject& model, const TexturePtr& texture);

private:
    std::string TargetName() const;
};

} // namespace pagelift
