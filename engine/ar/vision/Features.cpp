#include "engine/ar/vision/Features.h"

#include "engine/ar/vision/LineMap.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

namespace pagelift::vision {

namespace {

constexpr int kFrameFeatures = 600;
constexpr int kFrontalFeatures = 360;
constexpr int kTiltedFeatures = 120;
constexpr int kDistantFeatures = 150;
constexpr int kBlurredFeatures = 200;
// In reference pixels: a page half the frame wide blurred by 2 to 4 pixels.
constexpr double kViewBlur = 3;
constexpr float kScaleStep = 1.4f;
constexpr int kMaxTrackPoints = 160;
// A smeared frame is searched at two thirds and then at half of its size:
// each finds pages smeared by 15 pixels that the other misses.
constexpr double kSmearedFrameScales[] = {1.5, 2};

cv::Ptr<cv::ORB> MakeOrb(int features)
{
    // Four levels at 1.4 cover a page from a third of the reference's size
    // to its full size in each image; the distant views reach further.
    return cv::ORB::create(features, kScaleStep, 4, 19, 0, 2, cv::ORB::HARRIS_SCORE, 19, 12);
}

struct View {
    cv::Matx23d map; // reference -> view pixels
    cv::Size size;
    int features;
    // Pyramid levels of the reference that the view's first level stands for.
    int levels = 0;
    bool blurred = false;
};

// Foreshortens by `squeeze` along the direction at `angle` radians.
View TiltedView(cv::Size reference, double angle, double squeeze, int features)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const cv::Matx22d rotate(c, -s, s, c);
    const cv::Matx22d scale(squeeze, 0, 0, 1);
    const cv::Matx22d a = rotate.t() * scale * rotate;
    std::vector<cv::Point2d> corners = {{0, 0}, {double(reference.width), 0},
                                        {double(reference.width), double(reference.height)}, {0, double(reference.height)}};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (auto& p : corners) {
        const cv::Vec2d q = a * cv::Vec2d(p.x, p.y);
        minX = std::min(minX, q[0]);
        minY = std::min(minY, q[1]);
        maxX = std::max(maxX, q[0]);
        maxY = std::max(maxY, q[1]);
    }
    View view;
    view.map = cv::Matx23d(a(0, 0), a(0, 1), -minX, a(1, 0), a(1, 1), -minY);
    view.size = cv::Size(int(std::ceil(maxX - minX)), int(std::ceil(maxY - minY)));
    view.features = features;
    return view;
}

// The page from `levels` pyramid levels farther away. The head-on view's
// coarse levels hold few features (the budget favours the fine ones, and
// the border the detector keeps clear takes much of a small image), too few
// for a page a quarter of the frame wide: a distant view has a budget of
// its own.
View DistantView(cv::Size reference, int levels, int features)
{
    const double s = std::pow(kScaleStep, -levels);
    return {cv::Matx23d(s, 0, 0, 0, s, 0), cv::Size(int(std::lround(reference.width * s)), int(std::lround(reference.height * s))),
            features, levels};
}

std::vector<View> Views(cv::Size reference)
{
    std::vector<View> views;
    views.push_back({cv::Matx23d(1, 0, 0, 0, 1, 0), reference, kFrontalFeatures});
    for (double squeeze : {0.7, 0.45}) {
        for (int i = 0; i < 4; ++i)
            views.push_back(TiltedView(reference, i * std::numbers::pi / 4, squeeze, kTiltedFeatures));
    }
    for (int levels : {2, 4})
        views.push_back(DistantView(reference, levels, kDistantFeatures));
    View blurred{cv::Matx23d(1, 0, 0, 0, 1, 0), reference, kBlurredFeatures};
    blurred.blurred = true;
    views.push_back(blurred);
    return views;
}

// Blur widens and fades the lines, so a blurred page's corners are other
// corners with other descriptors: the blurred view is the page as ink on
// white, blurred, and its lines found again as a frame's are.
cv::Mat Blurred(const cv::Mat& lineMap)
{
    cv::Mat ink = 255 - lineMap;
    cv::GaussianBlur(ink, ink, cv::Size(0, 0), kViewBlur);
    return ComputeLineMap(ink);
}

TargetFeatureSet ViewFeatures(const cv::Mat& lineMap, const View& view)
{
    cv::Mat image;
    cv::warpAffine(lineMap, image, view.map, view.size, cv::INTER_AREA);
    if (view.blurred)
        image = Blurred(image);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    MakeOrb(view.features)->detectAndCompute(image, cv::noArray(), keypoints, descriptors);
    cv::Matx23d back;
    cv::invertAffineTransform(view.map, back);
    TargetFeatureSet set;
    for (int i = 0; i < 6; ++i)
        set.view[i] = float(view.map.val[i]);
    for (const auto& k : keypoints) {
        const cv::Vec3d p(k.pt.x, k.pt.y, 1);
        const cv::Vec2d r = back * p;
        set.keypoints.push_back({float(r[0]), float(r[1]), k.size, k.angle, k.response, k.octave + view.levels});
    }
    set.descriptors.assign(descriptors.datastart, descriptors.dataend);
    return set;
}

} // namespace

FrameFeatures DetectFrameFeatures(FrameContext& frame, const cv::Mat& mask)
{
    static thread_local cv::Ptr<cv::ORB> orb = MakeOrb(kFrameFeatures);
    FrameFeatures features;
    if (!frame.Blur().Smeared()) {
        orb->detectAndCompute(frame.Lines(), mask, features.keypoints, features.descriptors);
        return features;
    }
    std::vector<cv::Mat> descriptors;
    for (const double scale : kSmearedFrameScales) {
        cv::Mat small, smallMask;
        cv::resize(frame.Gray(), small, cv::Size(), 1 / scale, 1 / scale, cv::INTER_AREA);
        if (!mask.empty())
            cv::resize(mask, smallMask, small.size(), 0, 0, cv::INTER_NEAREST);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat found;
        orb->detectAndCompute(ComputeLineMap(small), smallMask, keypoints, found);
        // A size with no corners gives an empty matrix, which cannot be
        // stacked with the others.
        if (!found.empty())
            descriptors.push_back(found);
        for (cv::KeyPoint& k : keypoints) {
            k.pt *= float(scale);
            k.size *= float(scale);
            features.keypoints.push_back(k);
        }
        features.first = std::min(features.first, features.keypoints.size());
    }
    cv::vconcat(descriptors, features.descriptors);
    return features;
}

std::vector<TargetFeatureSet> BuildFeatureSets(const cv::Mat& referenceLineMap)
{
    std::vector<TargetFeatureSet> sets;
    for (const View& view : Views(referenceLineMap.size()))
        sets.push_back(ViewFeatures(referenceLineMap, view));
    return sets;
}

namespace {

// Scaled alike along both axes, without a turn: the page head-on.
bool IsUniform(const TargetFeatureSet& set)
{
    const auto& v = set.view;
    return v[0] == v[4] && v[1] == 0 && v[3] == 0;
}

} // namespace

bool IsDistantView(const TargetFeatureSet& set)
{
    return IsUniform(set) && set.view[0] < 1;
}

bool IsTiltedView(const TargetFeatureSet& set)
{
    return !IsUniform(set);
}

std::vector<Point2> BuildTrackPoints(const cv::Mat& referenceLineMap)
{
    std::vector<cv::Point2f> corners;
    const int spacing = std::max(6, std::max(referenceLineMap.cols, referenceLineMap.rows) / 28);
    cv::goodFeaturesToTrack(referenceLineMap, corners, kMaxTrackPoints, 0.02, spacing, cv::noArray(), 5);
    std::vector<Point2> points;
    for (const auto& c : corners)
        points.push_back({c.x, c.y});
    return points;
}

} // namespace pagelift::vision
