/*
 * Logs each found or lost notice and switches the object's children on or off to match.
 */
#include "engine/ar/DefaultTrackableEventHandler.h"

#include "engine/ar/ImageTargetBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace pagelift {

namespace {

// Only direct children are switched; the object itself keeps its state.
void ShowChildren(GameObject& object, bool shown)
{
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        object.Child(i)->SetActive(shown);
}

// The question mark lets the notices be logged even when the object has no image target.
std::string NameOf(const ImageTargetBehaviour* target)
{
    return target ? target->TargetName() : std::string("?");
}

} // namespace

void DefaultTrackableEventHandler::OnTrackingFound()
{
    Log::Info("DefaultTrackableEventHandler", "Trackable " + NameOf(Trackable()) + " found");
    ShowChildren(GetGameObject(), true);
}

void DefaultTrackableEventHandler::OnTrackingLost()
{
    Log::Info("DefaultTrackableEventHandler", "Trackable " + NameOf(Trackable()) + " lost");
    ShowChildren(GetGameObject(), false);
}

ImageTargetBehaviour* DefaultTrackableEventHandler::Trackable() const
{
    return GetGameObject().GetComponent<ImageTargetBehaviour>();
}

} // namespace pagelift
