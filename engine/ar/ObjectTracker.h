#pragma once

#include "engine/ar/DataSet.h"
#include "engine/ar/ImageTargetBehaviour.h"
#include "engine/ar/ImageTracker.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pagelift {

// The tracker as the app drives it: datasets are created, loaded and
// activated; each target of an active dataset is a scene object with an
// ImageTargetBehaviour; while the tracker is started, every camera frame
// updates those objects and raises their found and lost notices.
class ObjectTracker {
public:
    ObjectTracker();
    ~ObjectTracker();
    ObjectTracker(const ObjectTracker&) = delete;
    ObjectTracker& operator=(const ObjectTracker&) = delete;

    void Start();
    // Stops tracking; pages that were found are reported lost.
    void Stop();
    bool IsActive() const { return active_; }

    std::shared_ptr<DataSet> CreateDataSet();
    // Makes a loaded dataset's targets trackable: one object named
    // "ImageTarget-<name>" per target, created in the current scene.
    bool ActivateDataSet(const std::shared_ptr<DataSet>& dataSet);
    // Reports its found pages lost and destroys its target objects.
    bool DeactivateDataSet(const std::shared_ptr<DataSet>& dataSet);
    std::vector<std::shared_ptr<DataSet>> ActiveDataSets() const;

    // Every live target object, in the order of the active datasets.
    std::vector<ImageTargetBehaviour*> TrackableBehaviours() const;
    // Destroys the objects of one target of `dataSet`, with their children.
    void DestroyTrackables(const DataSet& dataSet, std::string_view targetName);

    // Works through one camera frame while started.
    void ProcessFrame(const RgbaBuffer& frame);

    const ImageTracker& Tracker() const { return tracker_; }

private:
    struct Trackable {
        const DataSet* dataSet;
        std::shared_ptr<const TargetDatabase> database; // keeps `record` alive
        const TargetRecord* record;
        Ref<ImageTargetBehaviour> behaviour;
    };

    void Rebuild();
    void LoseAll(const DataSet* only);

    bool active_ = false;
    std::vector<std::shared_ptr<DataSet>> active_sets_;
    std::vector<Trackable> trackables_;
    ImageTracker tracker_;
};

} // namespace pagelift
