/*
 * Reads CLOCK_BOOTTIME as whole milliseconds, dropping any remaining fraction.
 */
#include "engine/net/BootClock.h"

#include <time.h>

namespace pagelift {

std::int64_t BootClockMs()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace pagelift
