#pragma once

#include <string>
#include <vector>

namespace pagelift::bench {

struct ColourPoint {
    double kelvin = 0;
    double meanDeltaE = 0;
    double psnr = 0;
};

// One light of the sweep, raw or corrected, across colour temperatures.
// Curves come in pairs (raw, then corrected) that share a colour.
struct ColourCurve {
    std::string label;
    std::vector<ColourPoint> points;
};

// Mean ΔE2000 (left) and PSNR (right) over the colour temperature, as a PNG;
// false if the file cannot be written.
bool WriteColourPlot(const std::string& path, const std::vector<ColourCurve>& curves);

} // namespace pagelift::bench
