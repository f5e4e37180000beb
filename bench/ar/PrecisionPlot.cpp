/*
 * Draws precision curves over an error threshold of 0 to 20 pixels and writes the chart to an
 * image file. Grid and axis labels go down first, then the 5 px marker, then the curves with their
 * legend, so later strokes lie over earlier ones. One mapping from data to pixels serves grid and
 * curves alike, which keeps them aligned.
 */
#include "bench/ar/PrecisionPlot.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace pagelift::bench {

namespace {

constexpr int kWidth = 880, kHeight = 560;
// These margins leave a plot area of 470 by 470 pixels; the wide right one holds the legend.
constexpr int kLeft = 70, kRight = 340, kTop = 30, kBottom = 60;

// Image rows count downwards, so precision is subtracted from the bottom edge. Threshold 5 of 20
// at precision 0.5 lands on x 187 (187.5 cut off) and y 265. Nothing is clipped to the plot area.
cv::Point ToPixel(double threshold, double precision, double maxThreshold)
{
    const double x = kLeft + (kWidth - kLeft - kRight) * threshold / maxThreshold;
    const double y = kHeight - kBottom - (kHeight - kTop - kBottom) * precision;
    return cv::Point(int(x), int(y));
}

void Text(cv::Mat& image, const std::string& text, cv::Point at, double scale = 0.45)
{
    cv::putText(image, text, at, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
}

} // namespace

bool WritePrecisionPlot(const std::string& path, const std::vector<PrecisionCurve>& curves)
{
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    const double maxThreshold = 20;
    for (int i = 0; i <= 10; ++i) {
        const double p = i / 10.0;
        cv::line(image, ToPixel(0, p, maxThreshold), ToPixel(maxThreshold, p, maxThreshold), cv::Scalar(225, 225, 225));
        Text(image, cv::format("%.1f", p), ToPixel(0, p, maxThreshold) + cv::Point(-40, 5));
    }
    for (int t = 0; t <= 20; t += 5) {
        cv::line(image, ToPixel(t, 0, maxThreshold), ToPixel(t, 1, maxThreshold), cv::Scalar(225, 225, 225));
        Text(image, std::to_string(t), ToPixel(t, 0, maxThreshold) + cv::Point(-5, 20));
    }
    // Marks 5 px in light red; OpenCV colours are in blue, green, red order.
    cv::line(image, ToPixel(5, 0, maxThreshold), ToPixel(5, 1, maxThreshold), cv::Scalar(120, 120, 255), 1);
    Text(image, "alignment error threshold (px)", cv::Point(kLeft + 150, kHeight - 15), 0.5);
    Text(image, "precision", cv::Point(5, kTop - 10), 0.5);
    const cv::Scalar palette[] = {{200, 80, 20}, {30, 150, 30}, {30, 30, 200}, {160, 40, 160},
                                  {20, 160, 200}, {90, 90, 90}, {0, 110, 220}, {140, 140, 0}};
    for (std::size_t c = 0; c < curves.size(); ++c) {
        // Colours repeat from the ninth curve on.
        const cv::Scalar colour = palette[c % std::size(palette)];
        const auto& values = curves[c].precision;
        // The index is the threshold in pixels, so 21 values fill the axis. With fewer than two
        // values there is no line, but the legend entry still appears.
        for (std::size_t t = 1; t < values.size(); ++t)
            cv::line(image, ToPixel(double(t - 1), values[t - 1], maxThreshold), ToPixel(double(t), values[t], maxThreshold),
                     colour, 2, cv::LINE_AA);
        const cv::Point legend(kWidth - kRight + 15, kTop + 20 + int(c) * 24);
        cv::line(image, legend, legend + cv::Point(20, 0), colour, 3);
        Text(image, curves[c].label, legend + cv::Point(26, 5), 0.42);
    }
    // OpenCV picks the format from the extension, so the path has to end in .png to get a PNG.
    return cv::imwrite(path, image);
}

} // namespace pagelift::bench
