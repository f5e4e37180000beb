/*
 * Takes over one target's result for the frame and passes changes on to the object's handlers,
 * after its own state is up to date.
 */
#include "engine/ar/ImageTargetBehaviour.h"

#include "engine/ar/DefaultTrackableEventHandler.h"
#include "engine/core/GameObject.h"

namespace pagelift {

void ImageTargetBehaviour::Apply(const TargetTrackingResult& result)
{
    tracked_ = result.found;
    // Once the page is lost, the last outline stays.
    if (result.found)
        outline_ = result.outline;
    if (result.change == TrackingChange::None)
        return;
    // Shared by all targets; counting from 1 leaves 0 for never found.
    static std::uint64_t founds = 0;
    if (result.change == TrackingChange::Found)
        foundOrder_ = ++founds;
    // Copied first: a handler may add or remove handlers.
    for (auto* handler : GetGameObject().GetComponents<DefaultTrackableEventHandler>()) {
        if (result.change == TrackingChange::Found)
            handler->OnTrackingFound();
        else
            handler->OnTrackingLost();
    }
}

} // namespace pagelift
