#include "engine/ar/ColouringPage.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/MotionBlur.h"
#include "engine/ar/vision/PatchSearch.h"
#include "engine/ar/vision/RgbaView.h"
#include "engine/ar/vision/TargetModel.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>

namespace pagelift::vision {
namespace {

// The frame's lines are the reference's drawn by a pose; the search is given
// the pose off by a known shift and must find every point where the true
// pose puts it.
TEST(PatchSearch, FindsPointsWhereTheTruePosePutsThem)
{
    const TargetModel target(BuildTarget("page", 297, 210, DrawLineArtPage(5, 840, 594)));
    struct Case {
        const char* what;
        double scale;        // of the page in the frame, over the reference
        cv::Point2d drift;   // of the given pose from the true one, in frame pixels
        bool found;
    };
    const Case cases[] = {
        {"no drift", 1.2, {0, 0}, true},
        {"a fraction of a pixel", 1.2, {0.4, -0.3}, true},
        {"two pixels", 1.0, {-1.6, 2.2}, true},
        {"a page seen small, from the half-size reference", 0.55, {1.3, 0.8}, true},
        {"beyond the search's reach", 1.0, {kPatchReach + 2.0, 0}, false},
    };
    for (const Case& c : cases) {
        const cv::Matx33d truth(c.scale, 0.05, 30, -0.04, c.scale, 20, 0, 0, 1);
        cv::Mat lines;
        cv::warpPerspective(target.lineMap, lines, truth, cv::Size(int(420 * c.scale) + 60, int(300 * c.scale) + 40),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        const cv::Matx33d given = cv::Matx33d(1, 0, -c.drift.x, 0, 1, -c.drift.y, 0, 0, 1) * truth;
        std::vector<cv::Point2f> reference = target.trackPoints, found;
        const PatchSearchResult result =
            SearchPatches(target.lineMap, target.halfLineMap, given, lines, reference, found);
        ASSERT_EQ(reference.size(), found.size()) << c.what;
        ASSERT_GT(result.candidates, int(target.trackPoints.size()) / 2) << c.what;
        if (!c.found) {
            EXPECT_LT(found.size() * 4, std::size_t(result.candidates)) << c.what;
            continue;
        }
        EXPECT_GT(found.size() * 10, std::size_t(result.candidates) * 9) << c.what;
        EXPECT_GT(result.meanScore, 0.85f) << c.what;
        std::vector<double> errors;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const cv::Vec3d q = truth * cv::Vec3d(reference[i].x, reference[i].y, 1);
            errors.push_back(cv::norm(cv::Point2d(found[i]) - cv::Point2d(q[0] / q[2], q[1] / q[2])));
        }
        std::sort(errors.begin(), errors.end());
        // To a fraction of a pixel; the fit of the pose averages the rest.
        EXPECT_LT(errors[errors.size() / 2], 0.25) << c.what;
        EXPECT_LT(errors.back(), 1.0) << c.what;
    }
}

// A coloured page filmed under a pose (from the reference's pixels) and
// smeared as `smear` says, as the frame's line map shows it.
cv::Mat SmearedFrameLines(const RgbaBuffer& page, cv::Size reference, const cv::Matx33d& pose, const MotionBlur& smear)
{
    const double s = double(reference.width) / page.width;
    cv::Mat gray = GrayFromRgba(RgbaView(page)), frame;
    cv::warpPerspective(gray, frame, pose * cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1), cv::Size(640, 480), cv::INTER_AREA,
                        cv::BORDER_CONSTANT, cv::Scalar(200));
    return ComputeLineMap(Smear(frame, smear));
}

// The page is tilted and coloured in; a pose a few pixels off the truth is
// given, and the points must be found where the true pose puts them.
double MedianError(const std::vector<cv::Point2f>& reference, const std::vector<cv::Point2f>& found, const cv::Matx33d& truth)
{
    std::vector<double> errors;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const cv::Vec3d q = truth * cv::Vec3d(reference[i].x, reference[i].y, 1);
        errors.push_back(cv::norm(cv::Point2d(found[i]) - cv::Point2d(q[0] / q[2], q[1] / q[2])));
    }
    std::sort(errors.begin(), errors.end());
    return errors.empty() ? 1e9 : errors[errors.size() / 2];
}

const cv::Matx33d kTilted(1.05, 0.12, 110, -0.06, 0.95, 95, 0.00025, -0.0001, 1);

// A generated page, its target, and a coloured copy to film.
struct ColouredPage {
    ColouredPage(std::uint32_t artSeed, std::uint32_t colourSeed)
        : art(DrawLineArtPage(artSeed, 840, 594)), target(BuildTarget("page", 297, 210, art)),
          coloured(ColourInPage(art, colourSeed))
    {
    }

    RgbaBuffer art;
    TargetModel target;
    RgbaBuffer coloured;
};

// Under a smear the frame's lines are wide and faint: the patches, smeared
// alike, find the points, also further off than a sharp frame's reach.
TEST(PatchSearch, UnderASmearThePatchesSmearedAlikeFindThePoints)
{
    const ColouredPage page(7, 3);
    const TargetModel& target = page.target;
    const RgbaBuffer& coloured = page.coloured;
    struct Case {
        const char* what;
        MotionBlur smear;
        cv::Point2d drift;
    };
    const Case cases[] = {
        {"15 px along the rows", {15, 0}, {1.5, -1.0}},
        {"12 px at 60 degrees, 4 px off", {12, 60}, {-3.0, 2.6}},
        {"20 px at 125 degrees", {20, 125}, {0.8, 1.9}},
    };
    for (const Case& c : cases) {
        const cv::Mat lines = SmearedFrameLines(coloured, target.size, kTilted, c.smear);
        const cv::Matx33d given = cv::Matx33d(1, 0, -c.drift.x, 0, 1, -c.drift.y, 0, 0, 1) * kTilted;
        std::vector<cv::Point2f> reference = target.trackPoints, found;
        const PatchSearchResult result =
            SearchPatches(target.lineMap, target.halfLineMap, given, lines, reference, found, c.smear);
        EXPECT_GT(found.size() * 10, std::size_t(result.candidates) * 7) << c.what;
        EXPECT_GT(result.meanScore, 0.8f) << c.what;
        EXPECT_LT(MedianError(reference, found, kTilted), 1.5) << c.what;
    }
}

// The smeared patches are drawn as the whole reference, drawn by the pose,
// smeared and with its lines taken out by a closing, shows them: matched
// against just that, every point is found in place and matches closely.
TEST(PatchSearch, SmearedPatchesAreDrawnAsTheWholeSmearedReference)
{
    const TargetModel target(BuildTarget("page", 297, 210, DrawLineArtPage(10, 840, 594)));
    for (const MotionBlur& smear : {MotionBlur{15, 0}, MotionBlur{12, 60}, MotionBlur{20, 125}}) {
        cv::Mat drawn, lines;
        cv::warpPerspective(target.lineMap, drawn, kTilted, cv::Size(640, 480), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(0));
        drawn.convertTo(drawn, CV_32F);
        const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7));
        cv::morphologyEx(Smear(drawn, smear), lines, cv::MORPH_TOPHAT, square);
        lines.convertTo(lines, CV_8U, 2);
        std::vector<cv::Point2f> reference = target.trackPoints, found;
        const PatchSearchResult result =
            SearchPatches(target.lineMap, target.halfLineMap, kTilted, lines, reference, found, smear);
        EXPECT_GT(found.size() * 10, std::size_t(result.candidates) * 9) << smear.degrees;
        EXPECT_GT(result.meanScore, 0.97f) << smear.degrees;
        EXPECT_LT(MedianError(reference, found, kTilted), 0.15) << smear.degrees;
    }
}

// A search already made under a smear tells how well any few of its points
// agree with that smear, as a search of those points alone does: a point
// without lines around it counts for nothing, one whose match was dropped
// counts 0.
TEST(PatchSearch, AgreementOfASampleIsThatOfTheSearchMade)
{
    const ColouredPage page(9, 5);
    const TargetModel& target = page.target;
    const MotionBlur smear{15, 0};
    const cv::Mat lines = SmearedFrameLines(page.coloured, target.size, kTilted, smear);
    // Part of the page is cut off, so that some points have no lines around them.
    const cv::Mat cut = lines(cv::Rect(0, 0, lines.cols, 260)).clone();
    std::vector<cv::Point2f> reference = target.trackPoints, found;
    const PatchSearchResult search =
        SearchPatches(target.lineMap, target.halfLineMap, kTilted, cut, reference, found, smear);
    ASSERT_LT(search.candidates, int(target.trackPoints.size()));
    ASSERT_LT(int(found.size()), search.candidates);
    for (const std::size_t every : {std::size_t(1), std::size_t(4), std::size_t(9)}) {
        std::vector<std::size_t> sample;
        std::vector<cv::Point2f> points;
        for (std::size_t i = 1; i < target.trackPoints.size(); i += every) {
            sample.push_back(i);
            points.push_back(target.trackPoints[i]);
        }
        EXPECT_FLOAT_EQ(Agreement(search, sample),
                        SmearAgreement(target.lineMap, target.halfLineMap, kTilted, cut, points, smear))
            << "every " << every;
    }
    std::vector<std::size_t> all(target.trackPoints.size());
    std::iota(all.begin(), all.end(), std::size_t(0));
    EXPECT_NEAR(Agreement(search, all), search.meanScore * float(found.size()) / float(search.candidates), 1e-4);
}

TEST(PatchSearch, KeepsNothingWhereTheFrameHasNoLines)
{
    const TargetModel target(BuildTarget("page", 297, 210, DrawLineArtPage(6, 840, 594)));
    const cv::Mat blank(400, 500, CV_8U, cv::Scalar(0));
    std::vector<cv::Point2f> reference = target.trackPoints, found;
    SearchPatches(target.lineMap, target.halfLineMap, cv::Matx33d::eye(), blank, reference, found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(reference.empty());
}

} // namespace
} // namespace pagelift::vision
