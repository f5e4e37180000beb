/*
 * Measures real time on the steady clock, which changes to the system time do not move, counted
 * from construction.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace pagelift {

namespace {

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

RealClock::RealClock()
    : start_(SteadySeconds())
{
}

double RealClock::Now() const
{
    return SteadySeconds() - start_;
}

} // namespace pagelift
