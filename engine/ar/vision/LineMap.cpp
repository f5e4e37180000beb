#include "engine/ar/vision/LineMap.h"

#include <opencv2/imgproc.hpp>

namespace pagelift::vision {

namespace {

// Wider than the lines of a page seen from a usual distance, narrower than
// the regions between them.
constexpr int kLineKernel = 7;

} // namespace

cv::Mat ComputeLineMap(const cv::Mat& gray)
{
    // A light blur first, so the specks of crayon and sensor noise do not
    // pass for lines.
    cv::Mat smooth;
    cv::blur(gray, smooth, cv::Size(3, 3));
    cv::Mat local;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kLineKernel, kLineKernel));
    cv::morphologyEx(smooth, local, cv::MORPH_CLOSE, kernel);
    cv::Mat darker;
    cv::subtract(local, smooth, darker);
    cv::Mat lines;
    // Relative to the local white, so a shadowed page gives the same lines;
    // the +8 keeps dark noise in deep shadow from blowing up.
    cv::Mat level;
    local.convertTo(level, CV_16U, 1.0, 8.0);
    cv::Mat darker16;
    darker.convertTo(darker16, CV_16U, 255.0);
    cv::divide(darker16, level, lines, 1.0, CV_8U);
    return lines;
}

cv::Mat GrayFromRgba(const cv::Mat& rgba)
{
    cv::Mat gray;
    cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    return gray;
}

} // namespace pagelift::vision
