/*
 * Drives the demo as a small state machine, advanced by one Step in each input-polling phase. The
 * normal path goes through the login and dialog stages to Done, while a configuration error jumps
 * straight there. Advance records the drawn-frame count against which the next stage measures its
 * wait. The frame limit uses the engine's own frame count instead.
 */
#include "src/shell/DemoTour.h"

#include "src/shell/LoadingScene.h"
#include "src/shell/SceneNameEnum.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Display.h"
#include "src/ui/ModalManager.h"

#include <filesystem>
#include <utility>

namespace pagelift {

namespace {

constexpr const char* Tag = "pagelift";
// Frames a dialog gets to finish its opening animation before a screenshot.
constexpr int DialogSettleFrames = 15;

} // namespace

DemoTour::DemoTour(Engine& engine, Display& display, DemoOptions options)
    : engine_(engine), display_(display), options_(std::move(options))
{
    // The hook captures this object and is not removed here, so the tour must live as long as the
    // engine runs its hooks.
    engine.AddHook(FramePhase::PollInput, [this] { Step(); });
}

void DemoTour::Step()
{
    // Tested before everything else, so the limit also cuts a running demo short. Zero or less
    // means no limit.
    if (options_.frames > 0 && engine_.FrameCount() >= options_.frames) {
        engine_.Quit();
        return;
    }
    if (!options_.demo)
        return;
    // Stays 0, and so has no effect, unless Finish ran without a screenshot folder.
    if (quitAt_ > 0 && display_.FramesDrawn() >= quitAt_)
        engine_.Quit();
    switch (stage_) {
    case Stage::WaitingForLogin:
        // The flag keeps this to one picture, although the stage lasts many frames with the panel
        // up.
        if (!loadingShot_ && LoadingScene::Instance && LoadingScene::Instance->PanelShown()) {
            loadingShot_ = true;
            Screenshot("loading.png", 8, false);
        }
        if (LoginReady()) {
            Log::Info(Tag, "demo: reached the Login scene");
            Screenshot("login.png", 1, false);
            Advance(Stage::LoginShown);
        } else if (ConfigDialogSettled()) {
            Log::Info(Tag, "demo: the configuration could not be read");
            Finish("config-error.png");
        }
        break;
    case Stage::LoginShown:
        // The wait lets the login picture, scheduled with a delay of one frame, be taken before
        // the dialog covers the scene. With a mark of 40 the dialog opens once 42 frames are
        // drawn.
        if (display_.FramesDrawn() >= mark_ + 2) {
            Log::Info(Tag, "demo: opening the disabled-device dialog");
            LoadingScene::Instance->DoDisableDevice();
            Advance(Stage::DialogShown);
        }
        break;
    case Stage::DialogShown:
        if (display_.FramesDrawn() >= mark_ + 1)
            Finish("dialog.png");
        break;
    case Stage::Done:
        break;
    }
}

bool DemoTour::LoginReady() const
{
    const auto* loader = LoadingScene::Instance;
    // The scene name alone is not enough, since the loading panel can still be covering the scene.
    return engine_.ActiveSceneName() == SceneNameEnum::Name(SceneName::Login) && loader
        && !loader->PanelShown();
}

bool DemoTour::ConfigDialogSettled()
{
    const bool inPreload = engine_.ActiveSceneName() == SceneNameEnum::Name(SceneName::Preload);
    // Counts steps in a row: losing the dialog or leaving the Preload scene starts again from 0.
    // With a limit of 15, the sixteenth such step returns true.
    dialogFrames_ = inPreload && ModalManager::Count() > 0 ? dialogFrames_ + 1 : 0;
    return dialogFrames_ > DialogSettleFrames;
}

void DemoTour::Advance(Stage stage)
{
    stage_ = stage;
    mark_ = display_.FramesDrawn();
}

void DemoTour::Finish(const char* file)
{
    // When no screenshot is scheduled, nothing else would end the demo, so a quit frame is set
    // instead: finishing at 100 drawn frames quits at 115.
    if (!Screenshot(file, DialogSettleFrames, true))
        quitAt_ = display_.FramesDrawn() + DialogSettleFrames;
    stage_ = Stage::Done;
}

bool DemoTour::Screenshot(const char* file, int frames, bool quitAfter)
{
    // Tells Finish that no quit was scheduled along with a picture.
    if (options_.screenshotDir.empty())
        return false;
    const std::filesystem::path path = std::filesystem::path(options_.screenshotDir) / file;
    Log::Info(Tag, "demo: screenshot " + path.string());
    display_.ScheduleScreenshot(path, frames, quitAfter);
    return true;
}

} // namespace pagelift
