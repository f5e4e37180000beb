/*
 * Checks that PersistentLayout brings the log console into every scene and that the loading panel
 * and dialog windows carry a layout editor, without a server.
 */
#include "tests/app/diagnostics/DiagnosticsFixture.h"
#include "src/diagnostics/DebugOnGUI.h"
#include "src/diagnostics/ResizeableRect.h"

namespace pagelift::test {
namespace {

TEST_F(DiagnosticsTest, ConsoleAndLayoutEditorsAreInThePersistentSetAndOnTheDialogs)
{
    BootWithoutServer();
    PersistentLayout::BuildDiagnostics();
    // An empty scene of its own, so a console found here can only come from the persistent set.
    engine.RegisterScene("Elsewhere", [] { });
    engine.LoadScene("Elsewhere");
    driver.Frames(1);
    ASSERT_TRUE(DebugOnGUI::Instance);
    driver.PressKey(Key::F11);
    EXPECT_TRUE(DebugOnGUI::Instance->isOpenLog) << "the console opens in any scene";

    GameObject* loading = UiDriver::Find("LoadingScene")->FindDescendant("PanelLoading");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->GetComponent<ResizeableRect>());
    ASSERT_TRUE(ModalManager::Show("Notice", "Body", { ModalButton::Of("Close", ButtonColor::Close) }));
    driver.Frames(1);
    GameObject* window = NewestDialog()->GetGameObject().FindChild("Window");
    ASSERT_TRUE(window);
    ResizeableRect* editor = window->GetComponent<ResizeableRect>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(std::filesystem::exists(editor->EditedFile()));

    // Builds the set a second time; the frame after it lets the surplus console go before the
    // roots are counted.
    PersistentLayout::BuildDiagnostics();
    driver.Frames(1);
    int consoles = 0;
    for (std::size_t i = 0; i < engine.PersistentScene().RootCount(); ++i)
        consoles += engine.PersistentScene().Root(i)->GetComponent<DebugOnGUI>() ? 1 : 0;
    EXPECT_EQ(consoles, 1) << "a second console removes itself";
}

} // namespace
} // namespace pagelift::test
