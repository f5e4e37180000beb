#pragma once

#include <string>
#include <vector>

namespace pagelift::bench {

// Share of frames with e_AL at or below 0, 1, ... 20 pixels.
struct PrecisionCurve {
    std::string label;
    std::vector<double> precision;
};

// Draws the curves as a PNG; false if the file cannot be written.
bool WritePrecisionPlot(const std::string& path, const std::vector<PrecisionCurve>& curves);

} // namespace pagelift::bench
