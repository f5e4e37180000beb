/*
 * Runs one clip at a time on a game object. Play selects a state and shows its start at once; each
 * Update then advances the time, applies the eased values and, at the end, raises onStateFinished.
 * Apply writes straight to the object's components, so the last values stay after the clip ends.
 */
#include "engine/ui/Animator.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace pagelift {

namespace {

// Maps progress 0..1 to 0..1. At t = 0.25, EaseOut gives 1 - 0.75 * 0.75 = 0.4375, while EaseInOut
// gives 0.0625 * 2.5 = 0.15625.
float Ease(Easing easing, float t)
{
    switch (easing) {
    case Easing::Linear: return t;
    case Easing::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
    case Easing::EaseInOut: return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

} // namespace

void Animator::AddState(const std::string& state, AnimationClipPtr clip)
{
    states_[state] = std::move(clip);
}

bool Animator::HasState(const std::string& state) const
{
    return states_.contains(state);
}

bool Animator::Play(const std::string& state)
{
    auto found = states_.find(state);
    // A state registered with a null clip is refused like an unknown one, and whatever was playing
    // goes on.
    if (found == states_.end() || !found->second) {
        Log::Warning("Animator", GetGameObject().Name() + " has no state " + state);
        return false;
    }
    current_ = state;
    time_ = 0.0f;
    playing_ = true;
    // The first frame of a state shows its start, whatever time passed
    // since Play was called.
    fresh_ = true;
    Apply(*found->second, 0.0f);
    return true;
}

void Animator::Update()
{
    if (!playing_)
        return;
    auto found = states_.find(current_);
    const AnimationClip& clip = *found->second;
    if (fresh_)
        fresh_ = false;
    else
        time_ += float(Engine::Current().DeltaTime());
    // Capped at 1 so a long frame cannot overshoot the end values. A clip without length finishes
    // on its first Update.
    const float t = clip.length > 0.0f ? std::min(time_ / clip.length, 1.0f) : 1.0f;
    Apply(clip, t);
    if (t >= 1.0f) {
        // Cleared before the event, so that a Play call inside a handler is not undone afterwards.
        playing_ = false;
        // Copy: a handler may play another state or destroy this object.
        const std::string finished = current_;
        onStateFinished.Invoke(finished);
    }
}

void Animator::Apply(const AnimationClip& clip, float t)
{
    const float k = Ease(clip.easing, t);
    GameObject& object = GetGameObject();
    if (clip.alpha) {
        auto* group = object.GetComponent<CanvasGroup>();
        // Fading needs a CanvasGroup, so one is added the first time.
        if (!group)
            group = object.AddComponent<CanvasGroup>();
        group->alpha = glm::mix(clip.alpha->from, clip.alpha->to, k);
    }
    if (clip.scale)
        object.GetTransform().SetLocalScale(glm::mix(clip.scale->from, clip.scale->to, k));
    if (clip.position) {
        if (auto* rect = object.GetComponent<RectTransform>())
            rect->anchoredPosition = glm::mix(clip.position->from, clip.position->to, k);
    }
}

} // namespace pagelift
