/*
 * Checks that Application's static calls reach the running engine and that an override or path set
 * by hand is what later reads return.
 */
#include "engine/core/Application.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace pagelift::test {

class ApplicationTest : public EngineTest {
protected:
    // Application's settings are static and would otherwise carry over into the next test.
    void TearDown() override { Application::Reset(); }
};

TEST_F(ApplicationTest, ServicesReachTheEngineAndOverridesWin)
{
    Application::SetTargetFrameRate(30);
    Application::SetRunInBackground(true);
    EXPECT_EQ(engine.TargetFrameRate(), 30);
    EXPECT_TRUE(engine.RunInBackground());

    Application::SetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);

    TempDir dir;
    Application::SetPersistentDataPath(dir.Path() / "data");
    // Setting the path also creates the directory.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "data"));
    EXPECT_EQ(Application::PersistentDataPath(), dir.Path() / "data");

    Application::Quit();
    EXPECT_TRUE(engine.QuitRequested());
}

} // namespace pagelift::test
