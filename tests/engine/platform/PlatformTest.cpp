/*
 * Checks two choices made from the surroundings of the process: whether the desktop platform needs
 * an offscreen surface, and which folder holds the user's data. The environment variables behind
 * them belong to the whole process, so ScopedEnvironment changes them for one block and restores
 * them when it ends. Application keeps its paths in static state as well, which is why the last
 * case resets it before, between and after its checks.
 */
#include "engine/core/Application.h"
#include "engine/platform/Platform.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace pagelift {
namespace {

// Sets environment variables for one case and puts the old values back.
class ScopedEnvironment {
public:
    // A nullopt value removes the variable, so a case does not depend on what the machine running
    // it has set.
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The old value is copied before Apply runs, because setenv may invalidate the pointer
            // getenv returned. A variable that did not exist is saved as nullopt, so the
            // destructor removes it again instead of leaving it empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Apply(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PlatformDesktop, DrawsOffscreenOnlyWithoutADisplayOrWhenAsked)
{
    struct Case {
        std::optional<std::string> driver, display, wayland;
        bool offscreen;
    };
    // An empty display name counts as no display, as the fourth row shows. Asking for the
    // offscreen driver wins over a display that exists, while naming x11 with a display present
    // keeps the window.
    const Case cases[] = {
        {std::nullopt, ":0", std::nullopt, false},
        {std::nullopt, std::nullopt, "wayland-0", false},
        {std::nullopt, std::nullopt, std::nullopt, true},
        {std::nullopt, "", "", true},
        {"offscreen", ":0", std::nullopt, true},
        {"x11", ":0", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The object lives for one pass of the loop, so the next case starts from the original
        // environment.
        ScopedEnvironment env({{"SDL_VIDEODRIVER", c.driver}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}});
        EXPECT_EQ(Platform::NeedsOffscreenSurface(), c.offscreen)
            << c.driver.value_or("-") << " " << c.display.value_or("-") << " " << c.wayland.value_or("-");
    }
}

TEST(PlatformDesktop, TheDataFolderIsTheUsersUnlessOneIsGiven)
{
    test::TempDir dir;
    const std::string home = (dir.Path() / "home").string();
    {
        // Without XDG_DATA_HOME the folder is built from HOME; in the next block both are set and
        // XDG_DATA_HOME wins.
        ScopedEnvironment env({{"XDG_DATA_HOME", std::nullopt}, {"HOME", home}});
        EXPECT_EQ(Platform::DefaultDataFolder(), dir.Path() / "home" / ".local" / "share" / "pagelift");
    }
    {
        ScopedEnvironment env({{"XDG_DATA_HOME", (dir.Path() / "xdg").string()}, {"HOME", home}});
        EXPECT_EQ(Platform::DefaultDataFolder(), dir.Path() / "xdg" / "pagelift");
    }

    ScopedEnvironment env({{"PAGELIFT_DATA_DIR", std::nullopt}});
    Application::Reset();
    Application::SetPlatformDataPath(dir.Path() / "platform");
    EXPECT_EQ(Application::PersistentDataPath(), dir.Path() / "platform");
    // Clears the paths so that the second check starts afresh, with both a platform path and a
    // given path set.
    Application::Reset();
    Application::SetPlatformDataPath(dir.Path() / "platform");
    Application::SetPersistentDataPath(dir.Path() / "given");
    EXPECT_EQ(Application::PersistentDataPath(), dir.Path() / "given") << "--data-dir wins";
    Application::Reset();
}

} // namespace
} // namespace pagelift
