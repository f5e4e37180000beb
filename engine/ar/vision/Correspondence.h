#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace pagelift::vision {

// A feature matched on the page and in the frame, and how far the frame
// turned its orientation, in degrees from 0 to 360.
struct Correspondence {
    cv::Point2f reference;
    cv::Point2f frame;
    float turn = 0;
};

// The turn from a reference feature's orientation to a frame feature's, both
// in degrees, as 0 to 360.
float TurnBetween(float frameAngle, float referenceAngle);

// A page turns all its features by about the same angle (its own rotation in
// the picture), while chance matches turn any way. Finds the most crowded
// `peak` degrees of turns, across 360 as well (a page held upright turns its
// features by a little either side of 0), and keeps the correspondences
// within half of `window` of its middle. Most of a page's features turn
// within a narrow peak, which chance matches crowd far less than a wide one
// when the page's are few (a blurred or small page); the wider window then
// takes back the features that a steep tilt turned further.
std::vector<Correspondence> KeepCommonTurn(std::vector<Correspondence> all, float peak, float window);

} // namespace pagelift::vision
