#pragma once

#include <chrono>
#include <random>

namespace pagelift {

// Delays between reconnection attempts: base * 2^attempt, moved up or down by
// a random share of itself (jitter, so that many devices dropped by one
// server restart do not come back in step), capped at `max`.
class Backoff {
public:
    Backoff(std::chrono::milliseconds base, std::chrono::milliseconds max, double jitter);

    // The delay before attempt `attempt` (from 0), given a random number in
    // [0, 1). Never negative, never above `max`, whatever the attempt count.
    std::chrono::milliseconds Delay(unsigned attempt, double random) const;

    std::chrono::milliseconds Next();
    void Reset() { attempts_ = 0; }
    unsigned Attempts() const { return attempts_; }

private:
    std::chrono::milliseconds base_;
    std::chrono::milliseconds max_;
    double jitter_;
    unsigned attempts_ = 0;
    std::mt19937 random_ { std::random_device {}() };
};

} // namespace pagelift
