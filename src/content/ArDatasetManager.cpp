/*
 * Loads a target database into the tracker, then goes through the tracker's targets, preparing the
 * wanted ones under a container object and destroying the others. InitializeDataset loads only
 * while no set is held; later calls repeat just the target step. The tracker is stopped while sets
 * are exchanged and started again only after the new set is active, so a failed load leaves it
 * stopped.
 */
#include "src/content/ArDatasetManager.h"

#include "engine/ar/DataSet.h"
#include "engine/ar/DefaultTrackableEventHandler.h"
#include "engine/ar/ObjectTracker.h"
#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"

#include <algorithm>
#include <cstdio>

namespace pagelift {

namespace {

void Report(std::string_view function, std::string_view message, DebugUtils::LogType type = DebugUtils::LogType::Normal)
{
    DebugUtils::PrintLog(ArDatasetManager::TAG, function, message, type);
}

// Sizes are rounded to whole numbers: a target "page" of 120.4 by 80 reads "page (120 x 80)".
std::string Description(const ImageTargetBehaviour& target)
{
    char size[64];
    std::snprintf(size, sizeof size, " (%.0f x %.0f)", target.Width(), target.Height());
    return target.TargetName() + size;
}

} // namespace

// The tracker is kept by reference and must outlive this manager.
ArDatasetManager::ArDatasetManager(ObjectTracker& tracker, AddHandler addHandler)
    : tracker(tracker)
    , addHandler(std::move(addHandler))
{
}

bool ArDatasetManager::InitializeDataset(const std::string& datasetPath, const std::vector<std::string>& models)
{
    // A failed load leaves the member null, so the next call tries again. Once a set is held, the
    // path is not looked at.
    if (!dataSet)
        dataSet = LoadDataSet(datasetPath, StorageType::Absolute);
    if (!dataSet)
        return false;
    AttachContentToTrackables(dataSet, models);
    return true;
}

std::shared_ptr<DataSet> ArDatasetManager::LoadDataSet(const std::string& dataSetPath, StorageType)
{
    Report("LoadDataSet", "Reading dataset");
    tracker.Stop();
    for (const std::shared_ptr<DataSet>& active : tracker.ActiveDataSets())
        tracker.DeactivateDataSet(active);
    if (!DataSet::Exists(dataSetPath)) {
        Report("LoadDataSet", "Data set " + dataSetPath + " does not exist.", DebugUtils::LogType::Error);
        return nullptr;
    }
    std::shared_ptr<DataSet> loaded = tracker.CreateDataSet();
    if (!loaded->Load(dataSetPath)) {
        Report("LoadDataSet", "Failed to load data set " + dataSetPath + ".", DebugUtils::LogType::Error);
        return nullptr;
    }
    tracker.ActivateDataSet(loaded);
    tracker.Start();
    return loaded;
}

void ArDatasetManager::AttachContentToTrackables(const std::shared_ptr<DataSet>& set, const std::vector<std::string>& models)
{
    GameObject* container = GameObject::Find(ContainerName);
    if (!container)
        container = GameObject::Create(ContainerName);
    for (ImageTargetBehaviour* target : tracker.TrackableBehaviours()) {
        const std::string name = target->TargetName();
        // Compares addresses, so the target must come from this very set, not from another with
        // the same names. With a null set no target passes and all of them are destroyed.
        bool ours = set && &target->GetDataSet() == set.get() && set->Contains(name);
        if (!ours || std::find(models.begin(), models.end(), name) == models.end()) {
            tracker.DestroyTrackables(target->GetDataSet(), name);
            continue;
        }
        GameObject& object = target->GetGameObject();
        object.SetName(name);
        object.SetParent(container);
        // Prepared again on a second call: one handler is enough.
        if (!object.GetComponent<DefaultTrackableEventHandler>()) {
            if (addHandler)
                addHandler(object);
            else
                object.AddComponent<DefaultTrackableEventHandler>();
        }
        // Done last, so the target already has its name, parent and handler when it becomes
        // active.
        object.SetActive(true);
        Report("AttachContentToTrackables", "Loading target: " + Description(*target));
    }
}

std::vector<std::string> ArDatasetManager::GetModelsNameList() const
{
    std::vector<std::string> names;
    for (ImageTargetBehaviour* target : tracker.TrackableBehaviours()) {
        // Before a set is loaded nothing matches and the list is empty. The names are read from
        // the game objects, which AttachContentToTrackables named after their targets.
        if (dataSet && &target->GetDataSet() == dataSet.get())
            names.push_back(target->GetGameObject().Name());
    }
    return names;
}

} // namespace pagelift
