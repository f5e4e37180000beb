/*
 * Tests small shell components one at a time on the plain app fixture, with no screen: the level
 * loader, the panel switcher and the error panel. The scenes are registered with empty builders,
 * so a load changes the active scene name and builds nothing. Each test creates the objects it
 * needs, steps the engine by single frames where a load has to finish, and reads back names,
 * active flags and logged messages.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "src/shell/ErrorControl.h"
#include "src/shell/Forever.h"
#include "src/shell/LevelLoader.h"
#include "src/shell/MainController.h"
#include "src/shell/Preload.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LogCapture.h"

namespace pagelift::test {

class ShellComponentsTest : public AppTest {
protected:
    ShellComponentsTest()
    {
        for (const char* name : { "Preload", "Login", "Menu", "Model", "Main", "SelectTheme" })
            engine.RegisterScene(name, [] {});
    }
};

TEST_F(ShellComponentsTest, LevelLoaderLoadsByNumberInTheNameTable)
{
    // Kept across the loads it makes, as the app's persistent loader is.
    GameObject* holder = GameObject::Create("Loader");
    GameObject::DontDestroyOnLoad(holder);
    auto* loader = holder->AddComponent<LevelLoader>();
    EXPECT_EQ(LevelLoader::Global, loader);
    // The numbers match the order of names in the fixture's list, counted from 0: Menu is 2 and
    // SelectTheme, the last, is 5.
    for (const auto& [index, scene] : { std::pair { 2, "Menu" }, { 5, "SelectTheme" }, { 0, "Preload" } }) {
        loader->LoadLevel(index);
        Step();
        EXPECT_EQ(engine.ActiveSceneName(), scene) << index;
    }
    LogCapture log;
    // The nearest numbers outside the valid range 0 to 5. Each must log one error and leave the
    // scene of the last good load, Preload, active.
    for (int outside : { -1, 6 })
        loader->LoadLevel(outside);
    Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Preload");
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(ShellComponentsTest, LevelLoaderShowsItsProgressWhileLoadingByName)
{
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Forever>();
    auto* loader = keeper->AddComponent<LevelLoader>();
    // A child of the kept object, so it survives the load and its flag can still be read
    // afterwards.
    GameObject* progress = GameObject::Create("Progress", keeper);
    progress->SetActive(false);
    loader->LoaddingProgess = progress;

    loader->LoadLevel(std::string("Main"));
    EXPECT_TRUE(progress->ActiveSelf()) << "shown as the load starts";
    // Gives up after five frames, so a load that never finishes fails the check below instead of
    // hanging the test.
    for (int frame = 0; frame < 5 && engine.ActiveSceneName() != "Main"; ++frame)
        Step();
    Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
    EXPECT_FALSE(progress->ActiveSelf()) << "hidden once the scene is in";

    loader->LoadLevel(std::string("NoSuchScene"));
    Step();
    Step();
    EXPECT_FALSE(progress->ActiveSelf()) << "an unknown scene does not leave the progress up";
    EXPECT_EQ(GameObject::Find("Keeper"), keeper) << "Forever kept its object across the load";
}

TEST_F(ShellComponentsTest, ChangeSceneShowsOnlyTheChosenPanel)
{
    // The start-up controller is present but switched off, so it makes no server request.
    GameObject::Create("Preload")->AddComponent<Preload>()->SetEnabled(false);
    auto* controller = GameObject::Create("Main")->AddComponent<MainController>();
    std::vector<GameObject*> panels;
    for (const char* name : { "Scan", "Model", "Settings" }) {
        panels.push_back(GameObject::Create(name));
        controller->sceneList.emplace_back(panels.back());
    }
    Step();
    for (int chosen : { 2, 0, 1 }) {
        controller->ChangeScene(chosen);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panels[static_cast<std::size_t>(i)]->ActiveSelf(), i == chosen) << chosen << " " << i;
    }
    LogCapture log;
    // One past the last panel.
    controller->ChangeScene(3);
    for (GameObject* panel : panels)
        EXPECT_FALSE(panel->ActiveSelf()) << "a wrong index hides them all";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(ShellComponentsTest, ErrorControlShowsItselfWithTheLatestError)
{
    GameObject* panel = GameObject::Create("ErrorPanel");
    auto* control = panel->AddComponent<ErrorControl>();
    control->errorContent = GameObject::Create("Message", panel)->AddComponent<Text>();
    // Hidden first, so OnNewError has to work on an inactive object and switch it on itself.
    panel->SetActive(false);
    control->OnNewError("first");
    control->OnNewError("second");
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(control->errorContent->GetText(), "second");
}

} // namespace pagelift::test
