#include "engine/net/Backoff.h"

#include <algorithm>
#include <cmath>

namespace pagelift {

Backoff::Backoff(std::chrono::milliseconds base, std::chrono::milliseconds max, double jitter)
    : base_(base)
    , max_(max)
    , jitter_(std::clamp(jitter, 0.0, 1.0))
{
}

std::chrono::milliseconds Backoff::Delay(unsigned attempt, double random) const
{
    // Computed in floating point and capped before converting back, so a long
    // run of attempts cannot overflow into a zero or negative delay. The jitter
    // applies before the cap, as in the reference client: late delays sit at
    // the cap or somewhat below it.
    double max = static_cast<double>(max_.count());
    double delay = static_cast<double>(base_.count()) * std::pow(2.0, std::min(attempt, 60u));
    if (jitter_ > 0.0) {
        double deviation = std::floor(random * jitter_ * delay);
        delay += static_cast<int>(std::floor(random * 10.0)) % 2 == 0 ? -deviation : deviation;
    }
    return std::chrono::milliseconds(static_cast<long long>(std::clamp(delay, 0.0, max)));
}

std::chrono::milliseconds Backoff::Next()
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return Delay(attempts_++, unit(random_));
}

} // namespace pagelift
