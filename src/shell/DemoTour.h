#pragma once

#include <string>

namespace pagelift {

class Display;
class Engine;

struct DemoOptions {
    std::string screenshotDir;
    long frames = 0;
    bool demo = false;
};

// The demo runs the flow the app can reach, takes its screenshots and quits:
// the loading panel, the Login scene once the panel has gone, then a sample
// dialog on top of it; or, when the configuration cannot be read, its dialog.
// With a frame limit alone it only quits after that many frames.
class DemoTour {
public:
    DemoTour(Engine& engine, Display& display, DemoOptions options);

private:
    enum class Stage { WaitingForLogin, LoginShown, DialogShown, Done };

    void Step();
    bool LoginReady() const;
    bool ConfigDialogSettled();
    void Advance(Stage stage);
    // Saves the screen once the dialog has settled, then quits.
    void Finish(const char* file);
    bool Screenshot(const char* file, int frames, bool quitAfter);

    Engine& engine_;
    Display& display_;
    DemoOptions options_;
    Stage stage_ = Stage::WaitingForLogin;
    int mark_ = 0;
    int dialogFrames_ = 0;
    int quitAt_ = 0;
    bool loadingShot_ = false;
};

} // namespace pagelift
