#pragma once

namespace pagelift {

// What the two sending scenes' controllers share: whether a new hand-over may
// start (false while one is pending) and the wait for the big screen's answer.
class ITrackingScene {
public:
    virtual ~ITrackingScene() = default;

    virtual bool IsScanable() const = 0;
    virtual void SetIsScanable(bool scanable) = 0;
    // Seconds to wait for the answer, and seconds left of the wait.
    virtual float ScanMaxWaitTime() const = 0;
    virtual void SetScanMaxWaitTime(float seconds) = 0;
    virtual float ScanTimer() const = 0;
    virtual void SetScanTimer(float seconds) = 0;
};

} // namespace pagelift
