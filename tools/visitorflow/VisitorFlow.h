#pragma once

#include "engine/gfx/Bitmap.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagelift {

class AppWorld;
class Renderer;
class Window;

// A visitor's whole flow through the real app, in-process and headless,
// against a running devserver: the first start and login with the operator's
// code, the theme download, the menu, the scan scene filming a coloured page,
// the hand-over to the big screen, the operator disabling and enabling the
// device, and a restart that goes straight to the menu on the stored login.
// The demo and the end-to-end test both run it; each step reports what the
// visitor saw at its end.
class VisitorFlow {
public:
    struct Settings {
        std::string restUrl;
        std::string loginCode;
        // The app's data folder; it is emptied first, as on a new device.
        std::filesystem::path dataDir;
        // The coloured page that the synthetic camera films.
        std::filesystem::path page;
        // The model whose page that is, as the theme names it.
        std::string model;
        // The operator's tool (devserver/bin/admin.js) and the devserver's
        // data folder, where the tool finds the admin key.
        std::filesystem::path operatorTool;
        std::filesystem::path serverData;
        // Where screenshots go; none without a folder (or without pixels).
        std::filesystem::path screenshots;
    };

    struct Dialog {
        std::string title;  // empty for a wait indication
        std::string body;
        std::vector<std::string> buttons;
        bool operator==(const Dialog&) const = default;
    };

    // What the visitor saw at the end of a step.
    struct Step {
        std::string name;
        std::string caption;
        double seconds = 0;
        std::string scene;
        bool loadingPanel = false;
        std::vector<Dialog> dialogs;
        // Scenes revealed to the visitor (the loading panel down) during the
        // step, in order.
        std::vector<std::string> revealed;
        std::string screenshot;  // file name, empty when none was taken
        std::string failure;     // empty when the step did what it should
    };

    // The renderer (and window, if any) outlive the flow; the app is started
    // afresh on them for each boot.
    VisitorFlow(Settings settings, Renderer& renderer, Window* window);
    ~VisitorFlow();

    // Runs every step in order and stops after the first that fails; `onStep`
    // hears of each as it ends.
    std::vector<Step> Run(const std::function<void(const Step&)>& onStep = {});

    // The capture frozen for the hand-over, top row first, as the app
    // encoded it; none before the scan.
    const std::optional<Bitmap>& SentCapture() const { return sentCapture_; }
    // The sample sent from the Model scene: its model and its position in
    // the model's list.
    struct Sample {
        std::string model;
        std::size_t index = 0;
    };
    const std::optional<Sample>& SentSample() const { return sentSample_; }
    // The device the flow logged in.
    const std::string& DeviceId() const { return deviceId_; }

private:
    bool Start(Step& step);
    bool LogIn(Step& step);
    bool Download(Step& step);
    bool Instructions(Step& step);
    bool Menu(Step& step);
    bool OpenScan(Step& step);
    bool PageFound(Step& step);
    bool Send(Step& step);
    bool Answered(Step& step);
    bool OpenModels(Step& step);
    bool SendSample(Step& step);
    bool Disable(Step& step);
    bool Enable(Step& step);
    bool Restart(Step& step);

    // Presses the named element as a finger would; else the step fails.
    bool Press(Step& step, const std::string& name);
    // Runs frames until `seen` holds; else the step fails naming `what`.
    bool Await(Step& step, const std::function<bool()>& seen, const std::string& what);
    // Awaits `seen`, then records what the visitor sees and saves it as `shot`.
    bool See(Step& step, const std::function<bool()>& seen, const std::string& what, const std::string& shot);
    // The operator tool's `command` for this device, the app running meanwhile.
    bool Operator(Step& step, const std::string& command);
    void Shoot(Step& step, const std::string& file);
    void Observe(Step& step) const;

    Settings settings_;
    Renderer& renderer_;
    Window* window_;
    std::unique_ptr<AppWorld> world_;
    std::optional<Bitmap> sentCapture_;
    std::optional<Sample> sentSample_;
    std::string deviceId_;
    int shots_ = 0;
};

} // namespace pagelift
