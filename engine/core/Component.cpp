/*
 * Drives a component's hooks from a few flags. Refresh compares what the component should be with
 * what it was last told and calls only the hooks that bridge the gap; RunStart and Retire handle
 * its first and last steps. Routines belong to the component and are stopped when its object goes
 * inactive, but not when only the component is disabled.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Log.h"

namespace pagelift {

Transform& Component::GetTransform() const
{
    return gameObject_->GetTransform();
}

void Component::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Refresh();
}

bool Component::IsActiveAndEnabled() const
{
    return enabled_ && IsAlive() && gameObject_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (!IsAlive() || !gameObject_->ActiveInHierarchy()) {
        Log::Warning("Component", "a routine cannot start on inactive or destroyed object " + gameObject_->Name());
        return {};
    }
    return Engine::Current().Routines().Start(*this, std::move(routine), Engine::Current().Time(), Engine::Current().FrameCount());
}

void Component::StopAllRoutines()
{
    if (Engine* engine = Engine::TryCurrent())
        engine->Routines().StopAll(*this);
}

void Component::Refresh()
{
    if (retired_)
        return;
    const bool objectActive = IsAlive() && gameObject_->ActiveInHierarchy();
    if (objectActive && !awoken_) {
        // Set before the hook runs, so a Refresh caused from inside Awake does not call Awake
        // again. The other flags are set first for the same reason.
        awoken_ = true;
        Awake();
    }
    // Awake may have destroyed or deactivated the object.
    const bool shouldBeLive = enabled_ && IsAlive() && gameObject_->ActiveInHierarchy();
    if (shouldBeLive && !live_) {
        live_ = true;
        OnEnable();
    } else if (!shouldBeLive && live_) {
        live_ = false;
        OnDisable();
    }
    if (!(IsAlive() && gameObject_->ActiveInHierarchy()))
        StopAllRoutines();
}

void Component::RunStart()
{
    if (!started_) {
        started_ = true;
        Start();
    }
}

// Ends the component for good: OnDisable if it was live, then OnDestroy if it ever awoke. One
// whose object was never active gets neither. Once retired_ is set, Refresh does nothing, so no
// hook can bring it back.
void Component::Retire()
{
    if (retired_)
        return;
    if (live_) {
        live_ = false;
        OnDisable();
    }
    retired_ = true;
    StopAllRoutines();
    if (awoken_)
        OnDestroy();
}

} // namespace pagelift
