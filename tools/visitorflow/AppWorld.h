#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/ui/Display.h"
#include "engine/ui/UiDriver.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pagelift {

class Renderer;
class Window;

// One run of the app, from its first scene, as a start of the process gives
// it: an engine on a manual clock over the given renderer, the app's data
// folder, the settings store and every process-wide object of the app fresh.
// Going away ends the run like the end of the process, so the next world on
// the same folder is the app started again.
class AppWorld {
public:
    static constexpr double FrameSeconds = 1.0 / 30.0;
    static constexpr int Width = 1920, Height = 1080;

    AppWorld(const std::filesystem::path& dataDir, Renderer& renderer, Window* window);
    ~AppWorld();
    AppWorld(const AppWorld&) = delete;
    AppWorld& operator=(const AppWorld&) = delete;

    // One frame of a thirtieth of a second, as fast as it can be drawn.
    void Frames(int count);
    // Frames until `done` holds, each taking at least its thirtieth of a
    // second of real time, so the app's clock never runs ahead of the servers
    // it waits for; false when `limit` of real time passes first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

    Engine& GetEngine() { return *engine_; }
    Display& GetDisplay() { return *display_; }
    UiDriver& Driver() { return *driver_; }

    // The active scene, once no loading panel covers it.
    bool Revealed(const std::string& scene) const;
    // Scenes revealed since the last call, in order (a scene once per
    // stretch it stays revealed).
    std::vector<std::string> TakeRevealed();

private:
    void NoteRevealed();

    ManualClock clock_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<UiDriver> driver_;
    std::vector<std::string> revealed_;
    std::string lastRevealed_;
};

} // namespace pagelift
