#pragma once

namespace pagelift {

// The source of time for the frame loop and everything that waits. The app
// runs on real time; tests step a manual clock by hand, so a 30-second wait
// passes in microseconds and always the same way.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary, fixed start; never goes backwards.
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    double Now() const override;

private:
    double start_;
};

class ManualClock final : public Clock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

} // namespace pagelift
