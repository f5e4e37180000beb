#pragma once

#include <opencv2/core.hpp>

namespace pagelift::vision {

// The regions between a reference's lines, on its half-size line map, from
// which a blurred frame's page is drawn with the frame's own colours: a
// label per pixel (0 on the lines), marked `kCore` where the pixel lies well
// inside its region and the region's colour is read. With the line map at a
// quarter of its size, for drawing a page seen small.
struct PageRegions {
    static constexpr unsigned short kCore = 0x8000;
    static constexpr int kMostRegions = kCore - 2;

    cv::Mat labels; // CV_16U
    int count = 0;  // labels are 1 to count
    cv::Mat quarterLines;
};

PageRegions MakePageRegions(const cv::Mat& halfLineMap);

} // namespace pagelift::vision
