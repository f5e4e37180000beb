#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pagelift {

class DataSet;
class GameObject;
class ObjectTracker;

// Hands a theme's AR target database to the tracker, makes it the only
// active one, and prepares one target object per model of the theme: each
// target whose name is a model name gets a tracking handler and hangs under
// "Target Container"; every other target is removed. The scan scene makes one
// per visit; a manager loads its database once.
class ArDatasetManager {
public:
    static constexpr const char* TAG = "ArDatasetManager";
    static constexpr const char* ContainerName = "Target Container";

    enum class StorageType { Absolute };
    // Adds the scene's tracking handler to a prepared target object.
    using AddHandler = std::function<void(GameObject&)>;

    // Without `addHandler` a target gets the tracker's default handler,
    // which shows its children while the page is tracked.
    explicit ArDatasetManager(ObjectTracker& tracker, AddHandler addHandler = {});

    // Loads the database at `datasetPath` (the theme's "database.xml") unless
    // this manager holds one, then prepares the targets. False when loading failed.
    bool InitializeDataset(const std::string& datasetPath, const std::vector<std::string>& models);
    std::shared_ptr<DataSet> LoadDataSet(const std::string& dataSetPath, StorageType storage);
    void AttachContentToTrackables(const std::shared_ptr<DataSet>& dataSet, const std::vector<std::string>& models);

    // The names of the target objects of this manager's dataset, in the tracker's order.
    std::vector<std::string> GetModelsNameList() const;
    std::vector<std::string> datasetModelsName() const { return GetModelsNameList(); }

    const std::shared_ptr<DataSet>& GetDataSet() const { return dataSet; }

private:
    ObjectTracker& tracker;
    AddHandler addHandler;
    std::shared_ptr<DataSet> dataSet;
};

} // namespace pagelift
