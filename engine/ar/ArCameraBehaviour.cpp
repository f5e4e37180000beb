/*
 * Runs one AR frame per Update: the camera's image goes through the tracker, then the page
 * CaptureTarget picks sets what the region capture redraws. Tracking must come first, since the
 * choice relies on the state it leaves. The first camera to awake is kept in a file-wide reference
 * behind Instance().
 */
#include "engine/ar/ArCameraBehaviour.h"

#include "engine/ar/DataSet.h"
#include "engine/ar/TrueColoursSetting.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

#include <chrono>

namespace pagelift {

namespace {

Ref<ArCameraBehaviour> instance;

using StepClock = std::chrono::steady_clock;

// Moves `mark` on to now, so successive calls time adjoining steps.
double MsSince(StepClock::time_point& mark)
{
    const StepClock::time_point now = StepClock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
}

} // namespace

ArCameraBehaviour* ArCameraBehaviour::Instance()
{
    return instance.Get();
}

void ArCameraBehaviour::Awake()
{
    if (instance)
        Log::Warning("ArCameraBehaviour", "a second AR camera; the first stays the instance");
    else
        instance = this;
    capture_.SetTrueColours(TrueColoursSetting(SettingsStore::Shared()));
}

void ArCameraBehaviour::OnDestroy()
{
    // A surplus camera going away must not clear the first one's registration.
    if (instance == this)
        instance = nullptr;
}

void ArCameraBehaviour::Update()
{
    StepClock::time_point mark = StepClock::now();
    // Zeroed before the early return, so an Update without a camera frame reports no cost.
    costs_ = {};
    if (!source_ || !source_->Read(frame_))
        return;
    costs_.cameraMs = MsSince(mark);
    if (!started_) {
        started_ = true;
        Started.Invoke();
    }
    // Restarted so that the time spent in Started's handlers is not charged to tracking.
    mark = StepClock::now();
    tracker_.ProcessFrame(frame_);
    costs_.trackingMs = MsSince(mark);
    if (ImageTargetBehaviour* target = CaptureTarget()) {
        capture_.SetPlaneExtents(target->Width(), target->Height());
        if (const auto database = target->GetDataSet().Database()) {
            if (const TargetRecord* record = database->Find(target->TargetName()))
                capture_.SetPaperReference(record->reference);
        }
        capture_.Update(frame_, target->Outline());
        costs_.captureMs = MsSince(mark);
    }
}

// The page found last among those still tracked: the one whose model the
// scan scene shows.
ImageTargetBehaviour* ArCameraBehaviour::CaptureTarget()
{
    ImageTargetBehaviour* latest = nullptr;
    for (auto* target : tracker_.TrackableBehaviours()) {
        if (target->IsTracked() && (!latest || target->FoundOrder() > latest->FoundOrder()))
            latest = target;
    }
    return latest;
}

} // namespace pagelift
