/*
 * Lays out small folder trees in a temporary directory and checks which resources folder the
 * search finds from different starting points, then checks that the running test finds a real copy
 * with its translation tables.
 */
#include "tests/support/TempDir.h"
#include "src/shell/AppResources.h"

#include <gtest/gtest.h>

namespace pagelift::test {
namespace {

TEST(AppResourcesTest, FindsTheResourcesOfABuildTreeAndOfAnInstall)
{
    TempDir root;
    const auto make = [&](const std::filesystem::path& relative) {
        std::filesystem::create_directories(root.Path() / relative);
        return root.Path() / relative;
    };
    // make returns the i18n folder, so its parent is the resources folder that the search should
    // return.
    const auto build = make("build/resources/i18n").parent_path();
    const auto testFolder = make("build/tests/app/ui");
    const auto install = make("usr/share/pagelift/resources/i18n").parent_path();
    const auto bin = make("usr/bin");
    const auto beside = make("portable/resources/i18n").parent_path();
    const auto nowhere = make("empty/a/b");

    // The search has to climb three levels here, from ui to build. From usr/bin it has to find
    // share/pagelift/resources under the same usr.
    EXPECT_EQ(AppResources::FindFrom(testFolder), build);
    EXPECT_EQ(AppResources::FindFrom(root.Path() / "build"), build);
    EXPECT_EQ(AppResources::FindFrom(bin), install);
    EXPECT_EQ(AppResources::FindFrom(root.Path() / "portable"), beside);
    // A folder without translation tables is not the app's resources.
    make("empty/resources/fonts");
    EXPECT_EQ(AppResources::FindFrom(nowhere), std::nullopt);
}

TEST(AppResourcesTest, TheRunningTestFindsTheBuildsCopy)
{
    const std::filesystem::path folder = AppResources::Folder();
    EXPECT_TRUE(std::filesystem::exists(folder / "i18n" / "en.json")) << folder;
    EXPECT_TRUE(std::filesystem::exists(folder / "i18n" / "vi.json")) << folder;
}

} // namespace
} // namespace pagelift::test
