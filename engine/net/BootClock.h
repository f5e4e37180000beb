#pragma once

#include <cstdint>

namespace pagelift {

// Milliseconds of a clock that keeps running while the device sleeps, unlike
// the steady clock behind timers. A heartbeat deadline read from it tells at
// once that a link went dead while the phone was suspended.
std::int64_t BootClockMs();

} // namespace pagelift
