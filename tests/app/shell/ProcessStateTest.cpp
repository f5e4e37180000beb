#include "tests/app/AppFixture.h"

#include "engine/audio/NullAudioDevice.h"
#include "engine/platform/Input.h"
#include "src/content/BundleManager.h"
#include "src/content/BundleVersionChecker.h"
#include "src/shell/GameConfig.h"
#include "src/ui/Subject.h"

namespace pagelift::test {
namespace {

struct Listener : IObserver {
    void Notify(INotifier*, SubjectType, const std::any&) override { }
};

// What a run leaves in the process, the run after it (the next test, the app
// started again in the visitor's flow) must not find: it would otherwise see
// the last run's login, tables or settings as its own.
class ProcessStateTest : public AppTest { };

TEST_F(ProcessStateTest, ForgetLeavesNothingOfTheRunBefore)
{
    Listener listener;
    GlobalData::Instance().userContent = "the account of the run before";
    GameConfigStatic::config.Config_PreviewInGame = 1;
    // From a string, not the literal: g++ 12 at -O3 takes assigning the
    // literal for an overlapping copy (a false -Wrestrict).
    BundleVersionChecker::versionBundle = std::string("7");
    BundleManager::ListModels.Set("dog", nullptr);
    Subject::Attach(&listener, { SubjectType::BackgroundMusicVolumeChanged });
    Input::Instance().SetWantsText(true);
    AudioDevice::Install(std::make_unique<NullAudioDevice>(clock));
    AudioDevice* device = &AudioDevice::Current();
    SettingsStore::Shared().SetString("left", "by the run before");
    const std::string assets = ConfigScript::AssetPath();

    ProcessState::Forget();
    // The next run keeps its data in a folder of its own.
    TempDir next;
    Application::SetPersistentDataPath(next.Path());

    EXPECT_EQ(GlobalData::Instance().userContent, "");
    EXPECT_EQ(GameConfigStatic::config.Config_PreviewInGame, GameConfig {}.Config_PreviewInGame);
    EXPECT_EQ(BundleVersionChecker::versionBundle, "");
    EXPECT_TRUE(BundleManager::ListModels.Empty());
    EXPECT_EQ(Subject::ObserverCount(SubjectType::BackgroundMusicVolumeChanged), 0u);
    EXPECT_FALSE(Input::Instance().WantsText());
    EXPECT_NE(&AudioDevice::Current(), device);
    EXPECT_FALSE(SettingsStore::Shared().HasKey("left"));
    EXPECT_NE(ConfigScript::AssetPath(), assets);
}

} // namespace
} // namespace pagelift::test
