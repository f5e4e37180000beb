#include "engine/ar/SyntheticHand.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pagelift {

namespace {

using Polygon = std::vector<cv::Point2d>;

// The hand in its own units: one palm width, the wrist at the origin and
// the fingers pointing along +y, the thumb on the +x side.
constexpr double kFingertip = 2.05;

Polygon Capsule(cv::Point2d base, double turnDegrees, double length, double width)
{
    const double a = turnDegrees * std::numbers::pi / 180;
    const cv::Point2d along(std::sin(a), std::cos(a)), across(along.y, -along.x);
    const cv::Point2d tip = base + along * (length - width / 2);
    Polygon outline;
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = std::numbers::pi * i / kSteps;
        outline.push_back(tip + (across * std::cos(t) + along * std::sin(t)) * (width / 2));
    }
    for (int i = 0; i <= kSteps; ++i) {
        const double t = std::numbers::pi * (1 + double(i) / kSteps);
        outline.push_back(base + (across * std::cos(t) + along * std::sin(t)) * (width / 2));
    }
    return outline;
}

// A rounded box: the palm.
Polygon Palm()
{
    Polygon outline;
    constexpr int kSteps = 40;
    for (int i = 0; i < kSteps; ++i) {
        const double t = 2 * std::numbers::pi * i / kSteps;
        const double c = std::cos(t), s = std::sin(t);
        outline.push_back({0.5 * std::copysign(std::sqrt(std::abs(c)), c),
                           0.62 + 0.6 * std::copysign(std::sqrt(std::abs(s)), s)});
    }
    return outline;
}

std::vector<Polygon> LocalHand(double forearmEnd)
{
    std::vector<Polygon> parts;
    parts.push_back({{-0.42, 0.25}, {0.42, 0.25}, {0.52, forearmEnd}, {-0.52, forearmEnd}});
    parts.push_back(Palm());
    parts.push_back(Capsule({0.38, 0.3}, 42, 0.8, 0.28));
    struct Finger {
        double x, turn, length, width;
    };
    for (const Finger& f : {Finger{0.36, 6, 0.85, 0.21}, Finger{0.12, 2, 0.95, 0.22}, Finger{-0.12, -2, 0.88, 0.21},
                            Finger{-0.36, -7, 0.68, 0.18}})
        parts.push_back(Capsule({f.x, 1.1}, f.turn, f.length, f.width));
    return parts;
}

struct EdgeFrame {
    cv::Point2d origin;  // where the forearm crosses the edge
    cv::Point2d along;   // the edge's direction, clockwise round the page
    cv::Point2d inward;  // into the page
    double across;       // the page's extent from this edge to the opposite one
};

EdgeFrame FrameOf(const SyntheticHand& hand, double width, double height)
{
    const cv::Point2d corners[] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    const int first = int(hand.edge);
    const cv::Point2d a = corners[first], b = corners[(first + 1) % 4];
    const cv::Point2d along = (b - a) / cv::norm(b - a);
    const cv::Point2d inward(-along.y, along.x);
    const double across = hand.edge == PageEdge::Top || hand.edge == PageEdge::Bottom ? height : width;
    return {a + (b - a) * double(std::clamp(hand.along, 0.f, 1.f)), along, inward, across};
}

// The parts in page pixels for a hand `size` pixels across the palm.
std::vector<Polygon> PlacedHand(const SyntheticHand& hand, double width, double height, double size)
{
    const EdgeFrame edge = FrameOf(hand, width, height);
    const double reach = 0.8 * edge.across * std::clamp(double(hand.entered), 0.0, 1.0);
    // Units of the hand from its fingertips back to the page's edge, and on
    // out past it by half the page so the arm leaves the page.
    const double toEdge = kFingertip - reach / size;
    const double forearmEnd = toEdge - 0.5 * edge.across / size;
    const double turn = hand.turnDegrees * std::numbers::pi / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    std::vector<Polygon> parts = LocalHand(forearmEnd);
    for (Polygon& part : parts) {
        for (cv::Point2d& p : part) {
            const double x = p.x, y = p.y - toEdge;
            const double turnedX = c * x - s * y, turnedY = s * x + c * y;
            p = edge.origin + (edge.along * turnedX + edge.inward * turnedY) * size;
        }
    }
    return parts;
}

cv::Mat Rasterise(const std::vector<Polygon>& parts, double scale, cv::Size size)
{
    cv::Mat mask(size, CV_8U, cv::Scalar(0));
    std::vector<std::vector<cv::Point>> polygons;
    for (const Polygon& part : parts) {
        std::vector<cv::Point> polygon;
        // Eight subpixel steps, so the cover moves smoothly with the size.
        for (const cv::Point2d& p : part)
            polygon.emplace_back(int(std::lround(p.x * scale * 8)), int(std::lround(p.y * scale * 8)));
        polygons.push_back(polygon);
    }
    for (const auto& polygon : polygons)
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255), cv::LINE_8, 3);
    return mask;
}

double CoverOf(const std::vector<Polygon>& parts, double width, double height)
{
    constexpr double kLongSide = 160;
    const double scale = kLongSide / std::max(width, height);
    const cv::Size size(std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))));
    return double(cv::countNonZero(Rasterise(parts, scale, size))) / double(size.area());
}

// The palm width that puts `cover` of the page under the hand once it is
// all the way in: the cover grows with the size, so a bisection finds it.
double HandSize(const SyntheticHand& hand, double width, double height)
{
    SyntheticHand in = hand;
    in.entered = 1;
    double low = 0.01 * std::max(width, height), high = 2 * std::max(width, height);
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2;
        (CoverOf(PlacedHand(in, width, height, mid), width, height) < hand.cover ? low : high) = mid;
    }
    return (low + high) / 2;
}

std::vector<Polygon> PageHand(const SyntheticHand& hand, int width, int height)
{
    return PlacedHand(hand, width, height, HandSize(hand, width, height));
}

} // namespace

std::vector<std::vector<Point2>> HandPolygons(const SyntheticHand& hand, int width, int height)
{
    std::vector<std::vector<Point2>> out;
    for (const Polygon& part : PageHand(hand, width, height)) {
        std::vector<Point2>& polygon = out.emplace_back();
        for (const cv::Point2d& p : part)
            polygon.push_back({float(p.x), float(p.y)});
    }
    return out;
}

std::vector<std::uint8_t> HandMask(const SyntheticHand& hand, int width, int height)
{
    const cv::Mat mask = Rasterise(PageHand(hand, width, height), 1, cv::Size(width, height));
    return std::vector<std::uint8_t>(mask.datastart, mask.dataend);
}

double HandCover(const SyntheticHand& hand, int width, int height)
{
    return CoverOf(PageHand(hand, width, height), width, height);
}

} // namespace pagelift
