/*
 * Runs ArDatasetManager against a real ObjectTracker and a small target database that is written
 * to disk once for the suite. The clock, engine and tracker are new for each test, while the
 * database folder is shared and only read. One test follows a successful preparation and a repeat
 * of it, the other a failure that comes after another manager's success on the same tracker.
 */
#include "src/content/ArDatasetManager.h"

#include "engine/ar/ColouringPage.h"
#include "engine/ar/DataSet.h"
#include "engine/ar/DefaultTrackableEventHandler.h"
#include "engine/ar/ObjectTracker.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

class ArDatasetManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TargetDatabase db;
        // The seed goes up with the name, 70 for cat, 71 for dog and 72 for owl, so no two targets
        // are built from the same seed.
        int seed = 70;
        for (const char* name : { "cat", "dog", "owl" })
            db.targets.push_back(BuildTarget(name, 297, 210, DrawLineArtPage(seed++, 420, 297)));
        folder_ = new test::TempDir;
        ASSERT_EQ(WriteTargetDatabase(folder_->Path(), db), "");
    }
    static void TearDownTestSuite() { delete folder_; }

    static std::string Xml() { return (folder_->Path() / "database.xml").string(); }

    static inline test::TempDir* folder_ = nullptr;
    ManualClock clock;
    Engine engine { clock };
    ObjectTracker tracker;
};

TEST_F(ArDatasetManagerTest, PreparesOneTargetPerModelUnderTheContainer)
{
    test::LogCapture log;
    int handlersAdded = 0;
    // Counts its calls. The count must still be 2 after the second preparation below, so targets
    // that are already set up do not get a second handler.
    ArDatasetManager manager(tracker, [&](GameObject& object) {
        object.AddComponent<DefaultTrackableEventHandler>();
        ++handlersAdded;
    });
    // "sea turtle" has no target in the database and "owl" is not asked for, so just the names on
    // both sides are prepared. A name without a target does not make the call fail.
    ASSERT_TRUE(manager.InitializeDataset(Xml(), { "cat", "dog", "sea turtle" }));

    GameObject* container = GameObject::Find(ArDatasetManager::ContainerName);
    ASSERT_TRUE(container);
    std::vector<std::string> children;
    for (std::size_t i = 0; i < container->ChildCount(); ++i)
        children.push_back(container->Child(i)->Name());
    EXPECT_EQ(children, (std::vector<std::string> { "cat", "dog" }));
    EXPECT_EQ(manager.GetModelsNameList(), (std::vector<std::string> { "cat", "dog" }));
    EXPECT_EQ(handlersAdded, 2);
    EXPECT_TRUE(tracker.IsActive());
    EXPECT_EQ(tracker.ActiveDataSets().size(), 1u);
    EXPECT_TRUE(log.Contains("[ArDatasetManager] LoadDataSet: Reading dataset"));
    EXPECT_TRUE(log.Contains("Loading target: cat"));
    EXPECT_FALSE(log.Contains("Loading target: owl"));

    // A second call prepares again without loading the database again.
    log.Clear();
    auto loaded = manager.GetDataSet();
    ASSERT_TRUE(manager.InitializeDataset(Xml(), { "cat", "dog" }));
    EXPECT_EQ(manager.GetDataSet(), loaded);
    EXPECT_FALSE(log.Contains("Reading dataset"));
    EXPECT_EQ(handlersAdded, 2);
    EXPECT_EQ(container->ChildCount(), 2u);
}

TEST_F(ArDatasetManagerTest, AMissingDatabaseFailsAndLeavesTheTrackerStopped)
{
    // Leaves the tracker running with one active data set. Without it the empty list checked at
    // the end would prove nothing.
    ArDatasetManager first(tracker);
    ASSERT_TRUE(first.InitializeDataset(Xml(), { "cat" }));

    test::LogCapture log;
    ArDatasetManager manager(tracker);
    std::string missing = (folder_->Path() / "absent" / "database.xml").string();
    EXPECT_FALSE(manager.InitializeDataset(missing, { "cat" }));
    EXPECT_TRUE(log.Contains("Data set " + missing + " does not exist."));
    EXPECT_FALSE(tracker.IsActive());
    EXPECT_TRUE(tracker.ActiveDataSets().empty()) << "the earlier dataset stays deactivated";
    EXPECT_TRUE(manager.GetModelsNameList().empty());
}

} // namespace
} // namespace pagelift
