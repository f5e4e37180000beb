#pragma once

#include <opencv2/core.hpp>

namespace pagelift::vision {

// How a camera that moved during the exposure smeared its frame: evenly
// along a line of `length` pixels in direction `degrees` (0 along the rows,
// 90 down the columns; 0 to 180).
struct MotionBlur {
    // Shorter smears leave a page's corners where the sharp matching finds
    // them.
    static constexpr float kMinLength = 6;

    float length = 0;
    float degrees = 0;

    bool Smeared() const { return length >= kMinLength; }
};

// Estimates the smear of a gray frame. The direction is the one with the
// least gradient energy (the structure tensor's weaker axis). Along it, the
// second derivative of a frame smeared by L pixels is the sharp frame's
// derivative L/2 ahead less its derivative L/2 behind, so it correlates
// negatively with itself L pixels on: the deepest such trough gives the
// length. An even blur, or none, puts the trough as near across as along,
// and gives length 0; so does a frame under 364 pixels on a side, too small
// to tell.
MotionBlur EstimateMotionBlur(const cv::Mat& gray);

// The kernel that smears an image by `length` pixels in direction
// `degrees`, centred, so a smeared page's corners stay in the middle of the
// smear; sums to 1.
cv::Mat MotionKernel(float length, float degrees);

// `image` smeared as `blur` says, of the same size and type. A long smear
// across the rows and columns is drawn along the rows of the image turned to
// its direction, and turned back, which costs half of the square kernel's
// filter.
cv::Mat Smear(const cv::Mat& image, const MotionBlur& blur);

} // namespace pagelift::vision
