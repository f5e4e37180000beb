/*
 * Carries page outlines and loose points through a homography and sorts out unusable results.
 * ProjectQuad fails as a whole on one bad corner, while PointsInView just drops the points that
 * miss. PlausibleOutline judges an already projected outline by winding, area and side lengths.
 */
#include "engine/ar/vision/Geometry.h"

#include <cmath>

namespace pagelift::vision {

namespace {

double Cross(cv::Point2f a, cv::Point2f b, cv::Point2f c)
{
    return double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
}

double Length(cv::Point2f a, cv::Point2f b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

} // namespace

bool ProjectQuad(const cv::Matx33d& h, const Quad& corners, Quad& out)
{
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = h * cv::Vec3d(corners[i].x, corners[i].y, 1);
        // Negated so that a NaN depth fails too; corners before the failing one are already
        // written to out.
        if (!(p[2] > 1e-9))
            return false;
        out[i] = cv::Point2f(float(p[0] / p[2]), float(p[1] / p[2]));
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y))
            return false;
    }
    return true;
}

bool PlausibleOutline(const Quad& q, cv::Size frame)
{
    // Image y points down, so the reference's TL, TR, BR, BL turns clockwise
    // on screen: every cross product is positive.
    for (int i = 0; i < 4; ++i) {
        // Zero fails as well, so three corners on one line are refused.
        if (Cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]) <= 0)
            return false;
    }
    double area = 0;
    double shortest = 1e30, longest = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = q[i], b = q[(i + 1) % 4];
        area += double(a.x) * b.y - double(b.x) * a.y;
        shortest = std::min(shortest, Length(a, b));
        longest = std::max(longest, Length(a, b));
    }
    area = std::fabs(area) / 2;
    const double frameArea = double(frame.width) * frame.height;
    // In a 640x480 frame the area must lie between 3072 and 7680000 pixels, and a longest side of
    // 500 needs a shortest of at least 40.
    return area >= 0.01 * frameArea && area <= 25 * frameArea && shortest >= 0.08 * longest;
}

void PointsInView(const cv::Matx33d& toImage, const std::vector<cv::Point2f>& points, cv::Size size, float margin,
                  std::vector<cv::Point2f>& kept, std::vector<cv::Point2f>& at)
{
    for (const cv::Point2f& p : points) {
        const cv::Vec3d q = toImage * cv::Vec3d(p.x, p.y, 1);
        const cv::Point2f there(float(q[0] / q[2]), float(q[1] / q[2]));
        if (there.x >= margin && there.y >= margin && there.x < float(size.width) - margin &&
            there.y < float(size.height) - margin) {
            // Both lists grow together without being cleared, so equal indices pair up if they
            // came in with equal lengths.
            kept.push_back(p);
            at.push_back(there);
        }
    }
}

} // namespace pagelift::vision
