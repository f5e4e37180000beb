#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "src/scan/ITrackingScene.h"
#include "src/ui/ModalButton.h"

#include <functional>
#include <string>

namespace pagelift {

class Component;
class Modal;

// The wait for the big screen's answer that both sending scenes run: while a
// hand-over is pending it shows the sending dialog and counts the time-out
// down; the answer opens the success dialog at once (time 0) or after a
// countdown of its seconds; without an answer in time the time-out dialog
// tells the visitor the big screen does not respond. Either way the scene
// becomes ready again; nothing is sent twice.
class HandOverWait : public ITrackingScene {
public:
    struct Options {
        // Run by "Close" of the success and time-out dialogs.
        std::function<void()> afterDialog;
        ButtonColor successColor = ButtonColor::Success;
        // Run each frame while waiting (the scan scene stops its tracker).
        std::function<void()> whileWaiting;
    };

    static constexpr const char* TimeoutBody
        = "Application does not receive any response. \n Please make sure the TV Application is running.";

    explicit HandOverWait(Options options);

    // The frame's wait handling; `deltaTime` in seconds.
    void Update(float deltaTime);
    // The answer for this device: 0 shows success at once, more counts the
    // seconds down on `owner` first, less does nothing.
    void OnReceiveTexture(Component& owner, float time);

    void OpenSuccessPopup();
    Routine C_WaitForClosingPopup(float time);

    static std::string SendingText();
    static std::string CountdownText(float secondsLeft);

    bool IsScanable() const override { return isScanable_; }
    void SetIsScanable(bool scanable) override { isScanable_ = scanable; }
    float ScanMaxWaitTime() const override { return scanMaxWaitTime_; }
    void SetScanMaxWaitTime(float seconds) override { scanMaxWaitTime_ = seconds; }
    float ScanTimer() const override { return scanTimer_; }
    void SetScanTimer(float seconds) override { scanTimer_ = seconds; }

    Ref<Modal> modalLoading;
    Ref<Modal> modalConfirm;

private:
    void CloseSending();

    Options options_;
    bool isScanable_ = true;
    float scanMaxWaitTime_ = 30.0f;
    float scanTimer_ = 0.0f;
};

} // namespace pagelift
