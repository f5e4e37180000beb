#pragma once

#include "bench/ar/Scenario.h"

#include <string>

namespace pagelift::bench {

// Colour accuracy of the capture, raw and corrected, under the room lights
// of the sweep; prints the table and writes the plot to `plotPath`.
void ColourAccuracy(const PageSet& pages, const std::string& plotPath);

// Time per frame of the colour correction alone, at the capture's size.
void ColourCorrectionSpeed(const PageSet& pages);

} // namespace pagelift::bench
