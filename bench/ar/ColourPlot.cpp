/*
 * Draws colour curves as a picture of two panels side by side, the mean colour difference left and
 * the PSNR right, over the same range of colour temperature, with a legend beside them. Grid, goal
 * line and curves all turn values into pixels through Panel::At, so they stay aligned. Curves must
 * come in pairs, raw then corrected, with their points in order of temperature.
 */
#include "bench/ar/ColourPlot.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pagelift::bench {

namespace {

constexpr int kPanelWidth = 460, kHeight = 560, kLegendWidth = 290;
constexpr int kLeft = 60, kRight = 20, kTop = 40, kBottom = 60;
// A little wider than the 3000 to 6500 K of the grid, so the outermost markers stay clear of the
// edges.
constexpr double kMinKelvin = 2800, kMaxKelvin = 6700;

struct Panel {
    int x0;
    double low, high;
    const char* title;

    cv::Point At(double kelvin, double value) const
    {
        // Rows count downwards, so the height of a value is subtracted from the bottom. In the
        // panel from 0 to 30, a value of 15 at 3000 K lands at x 79, y 270. Values outside the
        // range are drawn at its edge.
        const double x = x0 + kLeft + (kPanelWidth - kLeft - kRight) * (kelvin - kMinKelvin) / (kMaxKelvin - kMinKelvin);
        const double y = kHeight - kBottom - (kHeight - kTop - kBottom) * (std::clamp(value, low, high) - low) / (high - low);
        return cv::Point(int(x), int(y));
    }
};

void Text(cv::Mat& image, const std::string& text, cv::Point at, double scale = 0.45)
{
    cv::putText(image, text, at, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
}

// The goal line's label goes on the side the curves must stay off.
void DrawAxes(cv::Mat& image, const Panel& panel, double tick, double goal, bool labelBelow)
{
    // The small margin keeps rounding in the sum from dropping the last tick.
    for (double v = panel.low; v <= panel.high + 1e-9; v += tick) {
        cv::line(image, panel.At(kMinKelvin, v), panel.At(kMaxKelvin, v), cv::Scalar(225, 225, 225));
        Text(image, cv::format("%.0f", v), panel.At(kMinKelvin, v) + cv::Point(-35, 5));
    }
    for (int k = 3000; k <= 6500; k += 500) {
        cv::line(image, panel.At(k, panel.low), panel.At(k, panel.high), cv::Scalar(235, 235, 235));
        if (k % 1000 == 0 || k == 6500)
            Text(image, std::to_string(k), panel.At(k, panel.low) + cv::Point(-18, 20));
    }
    cv::line(image, panel.At(kMinKelvin, goal), panel.At(kMaxKelvin, goal), cv::Scalar(120, 120, 255), 1);
    Text(image, "goal", panel.At(kMaxKelvin, goal) + cv::Point(-40, labelBelow ? 16 : -6), 0.4);
    Text(image, panel.title, cv::Point(panel.x0 + kLeft, kTop - 15), 0.5);
    Text(image, "colour temperature (K)", cv::Point(panel.x0 + kLeft + 110, kHeight - 15), 0.5);
}

} // namespace

bool WriteColourPlot(const std::string& path, const std::vector<ColourCurve>& curves)
{
    cv::Mat image(kHeight, 2 * kPanelWidth + kLegendWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    const Panel deltaE{0, 0, 30, "mean CIEDE2000 (lower is better)"};
    const Panel psnr{kPanelWidth, 5, 45, "PSNR dB (higher is better)"};
    DrawAxes(image, deltaE, 5, 5, false);
    DrawAxes(image, psnr, 5, 28, true);
    const cv::Scalar palette[] = {{200, 80, 20}, {30, 150, 30}, {30, 30, 200}, {160, 40, 160}, {20, 160, 200}};
    for (std::size_t c = 0; c < curves.size(); ++c) {
        // Curves 0 and 1 share the first colour, 2 and 3 the second; after five pairs the palette
        // starts again.
        const cv::Scalar colour = palette[(c / 2) % std::size(palette)];
        const bool corrected = c % 2 == 1;
        const int thickness = corrected ? 3 : 1;
        const auto& points = curves[c].points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const cv::Point a = deltaE.At(points[i].kelvin, points[i].meanDeltaE);
            const cv::Point b = psnr.At(points[i].kelvin, points[i].psnr);
            for (const cv::Point& p : {a, b}) {
                if (corrected)
                    cv::rectangle(image, p - cv::Point(4, 4), p + cv::Point(4, 4), colour, -1);
                else
                    cv::circle(image, p, 4, colour, 1, cv::LINE_AA);
            }
            // The first point has no predecessor to draw a line from.
            if (i == 0)
                continue;
            cv::line(image, deltaE.At(points[i - 1].kelvin, points[i - 1].meanDeltaE), a, colour, thickness, cv::LINE_AA);
            cv::line(image, psnr.At(points[i - 1].kelvin, points[i - 1].psnr), b, colour, thickness, cv::LINE_AA);
        }
        const cv::Point legend(2 * kPanelWidth + 10, kTop + 20 + int(c) * 26);
        cv::line(image, legend, legend + cv::Point(24, 0), colour, thickness);
        Text(image, curves[c].label, legend + cv::Point(30, 5), 0.42);
    }
    // OpenCV picks the file format from the path's extension.
    return cv::imwrite(path, image);
}

} // namespace pagelift::bench
