#pragma once

#include "engine/ar/CameraSource.h"
#include "engine/ar/ObjectTracker.h"
#include "engine/ar/RegionCapture.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <memory>

namespace pagelift {

// Wall time of one frame's steps, in milliseconds: taking the camera's
// frame, tracking (with the found and lost notices it raises) and redrawing
// the capture. Benchmarks read it; it costs a few clock reads.
struct ArFrameCosts {
    double cameraMs = 0;
    double trackingMs = 0;
    double captureMs = 0;
};

// The AR camera of a scene: each frame it reads the camera source, runs the
// object tracker and redraws the region capture from the page found last
// that is still tracked, telling its colour correction where that page's
// paper is. `Started` is raised once, on the first frame the camera
// delivers; scene controllers prepare their targets then. True colours
// start as the user setting (TrueColoursSetting) says.
class ArCameraBehaviour : public Component {
public:
    // The live AR camera, or nullptr.
    static ArCameraBehaviour* Instance();

    void SetSource(std::unique_ptr<CameraSource> source) { source_ = std::move(source); }

    ObjectTracker& Tracker() { return tracker_; }
    RegionCapture& Capture() { return capture_; }
    // The last camera frame, for the video background.
    const RgbaBuffer& Frame() const { return frame_; }
    bool HasStarted() const { return started_; }
    const ArFrameCosts& LastCosts() const { return costs_; }

    Event<> Started;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    ImageTargetBehaviour* CaptureTarget();

    std::unique_ptr<CameraSource> source_;
    ObjectTracker tracker_;
    RegionCapture capture_;
    RgbaBuffer frame_;
    bool started_ = false;
    ArFrameCosts costs_;
};

} // namespace pagelift
