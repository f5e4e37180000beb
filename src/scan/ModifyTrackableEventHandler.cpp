/*
 * Switches a page's model and narration on when its target is found and off when it is lost. Both
 * events look the model up in AppController's tables by the target's name, and they share
 * AppController's CurrentModel, which the scan panel reads to know what a press would send. The
 * base handler runs first in both, and without an AppController nothing more happens.
 */
#include "src/scan/ModifyTrackableEventHandler.h"

#include "engine/ar/ImageTargetBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/MeshRenderer.h"
#include "src/scan/AppController.h"
#include "src/scan/CaptureCamera.h"
#include "src/ui/AudioSpeaker.h"

namespace pagelift {

// Falls back to the object's own name when there is no trackable, so the lookups still have a key.
std::string ModifyTrackableEventHandler::TargetName() const
{
    const ImageTargetBehaviour* target = Trackable();
    return target ? target->TargetName() : GetGameObject().Name();
}

void ModifyTrackableEventHandler::BindTexture(GameObject& model, const TexturePtr& texture)
{
    for (MeshRenderer* renderer : model.GetComponents<MeshRenderer>())
        renderer->Material()->SetMainTexture(texture);
    // An inactive child is skipped together with its whole subtree; `model` itself is not tested.
    for (std::size_t i = 0; i < model.ChildCount(); ++i) {
        GameObject* child = model.Child(i);
        if (child->ActiveSelf())
            BindTexture(*child, texture);
    }
}

void ModifyTrackableEventHandler::OnTrackingFound()
{
    DefaultTrackableEventHandler::OnTrackingFound();
    AppController* app = AppController::Instance();
    if (!app)
        return;
    const std::string name = TargetName();
    // A name without a model leaves CurrentModel as it was, but the narration below is still
    // looked up.
    if (auto copy = app->GOModels.find(name); copy != app->GOModels.end() && copy->second) {
        app->CurrentModel = name;
        copy->second->SetActive(true);
        if (app->RenderCamera)
            BindTexture(*copy->second, app->RenderCamera->TargetTexture());
    }
    const OrderedMap<AudioClipPtr>* clips = app->GOAudios ? app->GOAudios->Find(name) : nullptr;
    if (!clips || !app->AudioSpeaker)
        return;
    // The running clip is stopped before the language lookup, so a target whose table lacks the
    // current language ends in silence rather than with the earlier page's narration.
    if (app->AudioSpeaker->IsPlaying())
        app->AudioSpeaker->StopAudio(false);
    if (const AudioClipPtr* clip = clips->Find(app->CurrentLanguage()); clip && *clip)
        app->AudioSpeaker->PlayAudio(*clip);
}

void ModifyTrackableEventHandler::OnTrackingLost()
{
    DefaultTrackableEventHandler::OnTrackingLost();
    AppController* app = AppController::Instance();
    if (!app)
        return;
    // An entry whose object is gone still clears CurrentModel, after which a press on the scan
    // button does nothing.
    if (auto copy = app->GOModels.find(TargetName()); copy != app->GOModels.end()) {
        if (copy->second)
            copy->second->SetActive(false);
        app->CurrentModel.clear();
    }
    if (app->AudioSpeaker && app->AudioSpeaker->IsPlaying())
        app->AudioSpeaker->StopAudio(true);
}

} // namespace pagelift
