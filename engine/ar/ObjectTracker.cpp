/*
 * Gives the targets of active datasets their scene objects and passes camera-frame results on to
 * them. The trackables and the tracker's own target list run parallel by index, so the methods
 * that add or drop trackables call Rebuild before results are paired up again. Rebuild restarts
 * tracking for the remaining pages too, which is why found pages are reported lost through LoseAll
 * first.
 */
#include "engine/ar/ObjectTracker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace pagelift {

namespace {

constexpr const char* kTag = "ObjectTracker";

} // namespace

ObjectTracker::ObjectTracker() = default;

ObjectTracker::~ObjectTracker() = default;

void ObjectTracker::Start()
{
    active_ = true;
}

void ObjectTracker::Stop()
{
    // A second Stop returns here, so the lost notices are not raised twice.
    if (!active_)
        return;
    active_ = false;
    // Reset reports no changes, so the lost notices have to go out before it.
    LoseAll(nullptr);
    tracker_.Reset();
}

std::shared_ptr<DataSet> ObjectTracker::CreateDataSet()
{
    return std::make_shared<DataSet>();
}

bool ObjectTracker::ActivateDataSet(const std::shared_ptr<DataSet>& dataSet)
{
    if (!dataSet || !dataSet->IsLoaded()) {
        Log::Error(kTag, "cannot activate a dataset that is not loaded");
        return false;
    }
    // Activating an active dataset again succeeds without creating a second set of objects.
    if (std::find(active_sets_.begin(), active_sets_.end(), dataSet) != active_sets_.end())
        return true;
    active_sets_.push_back(dataSet);
    const auto database = dataSet->Database();
    for (const auto& record : database->targets) {
        GameObject* object = GameObject::Create("ImageTarget-" + record.name);
        auto* behaviour = object->AddComponent<ImageTargetBehaviour>(*dataSet, record.name, record.width, record.height);
        trackables_.push_back({dataSet.get(), database, &record, behaviour});
    }
    Rebuild();
    return true;
}

bool ObjectTracker::DeactivateDataSet(const std::shared_ptr<DataSet>& dataSet)
{
    const auto at = std::find(active_sets_.begin(), active_sets_.end(), dataSet);
    if (at == active_sets_.end())
        return false;
    // Notices go out while the target objects still exist to carry them; Rebuild below then
    // reports the other datasets' found pages lost as well.
    LoseAll(dataSet.get());
    for (auto& t : trackables_) {
        if (t.dataSet == dataSet.get() && t.behaviour)
            GameObject::Destroy(&t.behaviour->GetGameObject());
    }
    std::erase_if(trackables_, [&](const Trackable& t) { return t.dataSet == dataSet.get(); });
    active_sets_.erase(at);
    Rebuild();
    return true;
}

std::vector<std::shared_ptr<DataSet>> ObjectTracker::ActiveDataSets() const
{
    return active_sets_;
}

std::vector<ImageTargetBehaviour*> ObjectTracker::TrackableBehaviours() const
{
    std::vector<ImageTargetBehaviour*> live;
    for (const auto& t : trackables_) {
        if (t.behaviour)
            live.push_back(t.behaviour.Get());
    }
    return live;
}

// The dataset stays active, so ActivateDataSet does not bring these objects back until it has been
// deactivated.
void ObjectTracker::DestroyTrackables(const DataSet& dataSet, std::string_view targetName)
{
    for (auto& t : trackables_) {
        if (t.dataSet == &dataSet && t.record->name == targetName && t.behaviour)
            GameObject::Destroy(&t.behaviour->GetGameObject());
    }
    std::erase_if(trackables_, [&](const Trackable& t) { return t.dataSet == &dataSet && t.record->name == targetName; });
    Rebuild();
}

void ObjectTracker::ProcessFrame(const RgbaBuffer& frame)
{
    if (!active_)
        return;
    // Objects destroyed by the app (a scene change, say) leave the tracker.
    const auto before = trackables_.size();
    // Dropped entries shift the ones behind them, so the tracker needs the new list before its
    // results can be matched by index.
    std::erase_if(trackables_, [](const Trackable& t) { return !t.behaviour; });
    if (trackables_.size() != before)
        Rebuild();
    const auto& results = tracker_.Process(frame);
    // Copied, since a notice may destroy target objects.
    const std::vector<Trackable> current = trackables_;
    for (std::size_t i = 0; i < current.size() && i < results.size(); ++i) {
        if (current[i].behaviour)
            current[i].behaviour->Apply(results[i]);
    }
}

void ObjectTracker::Rebuild()
{
    std::vector<const TargetRecord*> records;
    for (const auto& t : trackables_)
        records.push_back(t.record);
    // Pages found so far stay found only if the tracker keeps them; it
    // starts afresh, so report them lost first.
    LoseAll(nullptr);
    tracker_.SetTargets(records);
}

void ObjectTracker::LoseAll(const DataSet* only)
{
    // Walks a copy, because Apply can raise notices whose handlers change trackables_.
    for (const auto& t : std::vector<Trackable>(trackables_)) {
        // A null `only` covers every dataset; pages not tracked are skipped, so they get no second
        // lost notice.
        if ((only && t.dataSet != only) || !t.behaviour || !t.behaviour->IsTracked())
            continue;
        TargetTrackingResult lost;
        lost.name = t.record->name;
        lost.change = TrackingChange::Lost;
        t.behaviour->Apply(lost);
    }
}

} // namespace pagelift
