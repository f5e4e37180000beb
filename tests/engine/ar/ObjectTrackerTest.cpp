/*
 * Checks tracking from a target database on disk to the events that app handlers receive. The
 * database, with the targets cat and owl, is written once for the suite, and activating it in a
 * tracker makes a scene object per target. Frames come from a synthetic camera that films only the
 * cat page, coloured in; they reach the tracker by hand through ProcessFrame or, with the AR
 * camera, through engine frames. A dataset must be active before its targets can be looked up, and
 * the tracker started before it reports anything.
 */
#include "engine/ar/ArCameraBehaviour.h"
#include "engine/ar/ColouringPage.h"
#include "engine/ar/DefaultTrackableEventHandler.h"
#include "engine/ar/ObjectTracker.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/TrueColoursSetting.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/SettingsStore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

// An app handler as the scan scene writes one: the default handling first,
// then its own.
class JournalHandler : public DefaultTrackableEventHandler {
public:
    // The journal is held by reference, so entries land in the test's own vector, where found and
    // lost can be compared in order.
    explicit JournalHandler(std::vector<std::string>& journal) : journal_(journal) {}

    void OnTrackingFound() override
    {
        DefaultTrackableEventHandler::OnTrackingFound();
        journal_.push_back(Trackable()->TargetName() + " found");
    }

    void OnTrackingLost() override
    {
        DefaultTrackableEventHandler::OnTrackingLost();
        journal_.push_back(Trackable()->TargetName() + " lost");
    }

private:
    std::vector<std::string>& journal_;
};

class ObjectTrackerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only the cat's art is kept, because the tests colour it in and film it. The owl never
        // comes into view, so it serves as the target that must stay untracked.
        art_ = DrawLineArtPage(61, 840, 594);
        TargetDatabase db;
        db.targets.push_back(BuildTarget("cat", 297, 210, art_));
        db.targets.push_back(BuildTarget("owl", 297, 210, DrawLineArtPage(62, 840, 594)));
        folder_ = new test::TempDir;
        ASSERT_EQ(WriteTargetDatabase(folder_->Path(), db), "");
    }

    // The folder has to span the whole suite, as each test reads the database from it, so it is
    // not a member of the single fixture.
    static void TearDownTestSuite() { delete folder_; }

    std::filesystem::path Xml() const { return folder_->Path() / "database.xml"; }

    // Loads the suite's database into the given tracker, or into the fixture's own when none is
    // given. The checks are EXPECTs because gtest's ASSERTs cannot be used in a function that
    // returns a value.
    std::shared_ptr<DataSet> LoadAndActivate(ObjectTracker* into = nullptr)
    {
        ObjectTracker& t = into ? *into : tracker;
        auto dataSet = t.CreateDataSet();
        EXPECT_TRUE(dataSet->Load(Xml()));
        EXPECT_TRUE(t.ActivateDataSet(dataSet));
        return dataSet;
    }

    // Searches the tracker's behaviours by target name and gives null when none matches. Callers
    // use the result unchecked, so the dataset must be active and the target not yet destroyed.
    ImageTargetBehaviour* Target(std::string_view name, ObjectTracker* in = nullptr)
    {
        for (auto* t : (in ? *in : tracker).TrackableBehaviours()) {
            if (t->TargetName() == name)
                return t;
        }
        return nullptr;
    }

    static inline RgbaBuffer art_;
    static inline test::TempDir* folder_ = nullptr;
    // The engine is built from the clock, so the clock must be declared before it; it is then also
    // destroyed after it.
    ManualClock clock;
    Engine engine{clock};
    ObjectTracker tracker;
    std::vector<std::string> journal;
};

TEST_F(ObjectTrackerTest, DataSetsExistLoadAndTellTheirTargets)
{
    EXPECT_TRUE(DataSet::Exists(Xml()));
    EXPECT_FALSE(DataSet::Exists(folder_->Path() / "other.xml"));
    // One DataSet goes through both loads: a failed load is logged and leaves it unloaded, but
    // does not stop a later load from working.
    DataSet dataSet;
    test::LogCapture log;
    EXPECT_FALSE(dataSet.Load(folder_->Path() / "other.xml"));
    EXPECT_TRUE(log.Contains("cannot load"));
    EXPECT_FALSE(dataSet.IsLoaded());
    ASSERT_TRUE(dataSet.Load(Xml()));
    EXPECT_TRUE(dataSet.Contains("cat"));
    EXPECT_FALSE(dataSet.Contains("dog"));
}

TEST_F(ObjectTrackerTest, ActivationMakesOneObjectPerTargetAndDeactivationRemovesThem)
{
    const auto dataSet = LoadAndActivate();
    ASSERT_EQ(tracker.ActiveDataSets().size(), 1u);
    ASSERT_NE(GameObject::Find("ImageTarget-cat"), nullptr);
    EXPECT_EQ(Target("owl")->Width(), 297);
    tracker.DestroyTrackables(*dataSet, "owl");
    // Objects are looked up only after an engine frame has run, so the test does not depend on
    // their going at once.
    engine.RunFrame();
    EXPECT_EQ(GameObject::Find("ImageTarget-owl"), nullptr);
    EXPECT_EQ(tracker.TrackableBehaviours().size(), 1u);
    EXPECT_TRUE(tracker.DeactivateDataSet(dataSet));
    engine.RunFrame();
    EXPECT_EQ(GameObject::Find("ImageTarget-cat"), nullptr);
    EXPECT_TRUE(tracker.ActiveDataSets().empty());
    // This dataset was created but never loaded, so it has no targets to activate.
    EXPECT_FALSE(tracker.ActivateDataSet(tracker.CreateDataSet())) << "an empty dataset";
}

TEST_F(ObjectTrackerTest, HandlersHearFoundAndLostWhileStarted)
{
    LoadAndActivate();
    GameObject& catObject = Target("cat")->GetGameObject();
    catObject.AddComponent<JournalHandler>(journal);
    GameObject* model = GameObject::Create("model", &catObject);
    // Hidden beforehand, so that finding it active later can only be the work of the handler.
    model->SetActive(false);
    const RgbaBuffer coloured = ColourInPage(art_, 9);
    SyntheticCamera camera(640, 480, {{coloured, [](int) { return std::optional(SyntheticPose{20, 0, 0, 0.6f, 0.5f, 0.5f}); }}});
    RgbaBuffer frame;
    // Feeds the tracker directly, without engine frames, so whatever the journal holds was
    // reported from within ProcessFrame, Start or Stop.
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            camera.Read(frame);
            tracker.ProcessFrame(frame);
        }
    };
    step(3);
    EXPECT_TRUE(journal.empty()) << "not started";
    tracker.Start();
    step(3);
    // Three frames with the page in view give a single entry: handlers hear of the change, not of
    // each tracked frame.
    EXPECT_EQ(journal, std::vector<std::string>{"cat found"});
    EXPECT_TRUE(Target("cat")->IsTracked());
    EXPECT_TRUE(model->ActiveSelf()) << "the default handling shows the target's children";
    EXPECT_FALSE(Target("owl")->IsTracked());
    // The page was still in view in the last frame, so the loss comes from stopping alone.
    tracker.Stop();
    EXPECT_EQ(journal, (std::vector<std::string>{"cat found", "cat lost"}));
    EXPECT_FALSE(model->ActiveSelf());
    EXPECT_FALSE(tracker.IsActive());
}

// The AR camera ties source, tracker and capture together frame by frame.
TEST_F(ObjectTrackerTest, ArCameraDrivesTrackerAndCaptureEachFrame)
{
    test::TempDir settings;
    SettingsStore::SetShared(std::make_unique<SettingsStore>(settings.Path() / "settings.db", nullptr));
    // Written before the component is added, since the camera is expected to have taken up the
    // setting by the time it is checked below.
    ASSERT_TRUE(SetTrueColoursSetting(SettingsStore::Shared(), false));
    GameObject* object = GameObject::Create("AR Camera");
    auto* camera = object->AddComponent<ArCameraBehaviour>();
    EXPECT_EQ(ArCameraBehaviour::Instance(), camera);
    EXPECT_FALSE(camera->Capture().TrueColours()) << "as the settings say";
    // The scan scene may turn it on again; the tracked page tells it where
    // the paper is.
    camera->Capture().SetTrueColours(true);
    const RgbaBuffer coloured = ColourInPage(art_, 9);
    // In view for frames 0 to 5 (engine frames 1 to 6), then gone.
    camera->SetSource(std::make_unique<SyntheticCamera>(
        640, 480, std::vector<SyntheticPage>{{coloured, [](int f) -> std::optional<SyntheticPose> {
                                                  if (f > 5)
                                                      return std::nullopt;
                                                  return SyntheticPose{15, 0, 0, 0.5f, 0.5f, 0.5f};
                                              }}}));
    int started = 0;
    camera->Started.Add(this, [&] { ++started; });
    engine.RunFrame();
    EXPECT_EQ(started, 1);
    // The camera has a tracker of its own; the fixture's tracker plays no part in this test.
    LoadAndActivate(&camera->Tracker());
    camera->Tracker().Start();
    // One engine frame has already run, so these show the camera's frames 1 to 3, all with the
    // page in view.
    for (int i = 0; i < 3; ++i)
        engine.RunFrame();
    EXPECT_TRUE(Target("cat", &camera->Tracker())->IsTracked());
    EXPECT_EQ(camera->Capture().Target().width, 512);
    // The height follows the target's shape: 512 * 210 / 297 is 362.02, so 362.
    EXPECT_EQ(camera->Capture().Target().height, 362);
    EXPECT_FALSE(camera->Capture().IsOutOfBounds());
    EXPECT_NE(camera->Capture().Correction().Mode(), CorrectionMode::None);
    // These are the camera's frames 4 to 9: two more with the page, then four without it, by which
    // time the target must be lost.
    for (int i = 0; i < 6; ++i)
        engine.RunFrame();
    EXPECT_FALSE(Target("cat", &camera->Tracker())->IsTracked());
    EXPECT_EQ(started, 1);
    GameObject::Destroy(object);
    engine.RunFrame();
    EXPECT_EQ(ArCameraBehaviour::Instance(), nullptr);
    // The shared store outlasts the test unless it is reset, and its file lies in the temporary
    // folder that goes when this scope ends.
    SettingsStore::ResetShared();
}

} // namespace
} // namespace pagelift
