#pragma once

#include "bench/ar/Scenario.h"

namespace pagelift::bench {

// Single frames from cold in the conditions that lose pages in a venue:
// small pages, heavy blur, a hand over the page, and small pages under a
// hand.
void ColdDetectionByCondition(const PageSet& pages);

// Pages followed while a hand comes in over an edge, stays and leaves:
// how often the page is found, how precisely, and whether the capture
// through the tracked outline is the capture through the true one.
void TrackingUnderAHand(const PageSet& pages);

} // namespace pagelift::bench
