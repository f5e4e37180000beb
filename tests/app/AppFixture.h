#pragma once

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/io/SettingsStore.h"
#include "src/shell/ConfigScript.h"
#include "src/shell/DeploymentSettings.h"
#include "src/shell/GlobalData.h"
#include "src/shell/ProcessState.h"
#include "src/shell/SceneRouter.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <string>
#include <vector>

namespace pagelift::test {

// A fresh world for app-level tests: an engine on a manual clock, a data
// folder of its own with an empty settings store, and every process-wide
// object of the app forgotten before and after. Scene loads are recorded
// rather than carried out unless a test registers scenes.
class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        ProcessState::Forget();
        Application::SetPersistentDataPath(data.Path());
        SceneRouter::SetLoader([this](std::string_view name) { requestedScenes.emplace_back(name); });
    }

    ~AppTest() override
    {
        ProcessState::Forget();
        DeploymentSettings::Reset();
        SceneRouter::SetLoader({});
        Application::Reset();
    }

    void Step(double dt = 1.0 / 30.0)
    {
        clock.Advance(dt);
        engine.RunFrame();
    }

    // Runs frames, a frame's worth of engine time each, while real work (a
    // server, a worker thread) goes on, until `done` holds or the wall-clock
    // limit passes. Returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    TempDir data;
    std::vector<std::string> requestedScenes;
    ManualClock clock;
    Engine engine { clock };
};

} // namespace pagelift::test
