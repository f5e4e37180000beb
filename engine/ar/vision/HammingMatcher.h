#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace pagelift::vision {

// The two nearest train descriptors of a query descriptor, by Hamming
// distance; -1 where there are fewer train descriptors.
struct NearestTwo {
    int best = -1;
    int second = -1;
    int bestDistance = 257;
    int secondDistance = 257;
};

// Brute-force two-nearest matching of 32-byte binary descriptors (one per
// row). OpenCV's matcher counts bits through tables on a baseline x86 build;
// this one uses the processor's population count where it has one, which
// makes matching a frame against a whole theme several times faster.
std::vector<NearestTwo> MatchNearestTwo(const cv::Mat& query, const cv::Mat& train);

} // namespace pagelift::vision
