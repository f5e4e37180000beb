#include "engine/ar/ColouringPage.h"
#include "engine/ar/ImageTracker.h"
#include "engine/ar/RegionCapture.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetBuilder.h"
#include "engine/ar/vision/RgbaView.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace pagelift {
namespace {

double AlignmentError(const PageOutline& a, const PageOutline& b)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += std::pow(a[i].x - b[i].x, 2) + std::pow(a[i].y - b[i].y, 2);
    return std::sqrt(sum / 4);
}

// The frame of a change such as "cat+" in a Run record, or -1; with
// `latest`, -1 also when it comes after that frame.
int FrameOf(const std::string& changes, const std::string& change, int latest = 1 << 30)
{
    const auto at = changes.find(":" + change);
    if (at == std::string::npos)
        return -1;
    const auto start = changes.rfind(' ', at);
    const int frame = std::stoi(changes.substr(start == std::string::npos ? 0 : start + 1));
    return frame <= latest ? frame : -1;
}

// Two pages of a theme: the database holds the artwork, the camera films
// the pages as visitors coloured them.
class ImageTrackerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (std::uint32_t i = 0; i < 2; ++i) {
            const RgbaBuffer art = DrawLineArtPage(21 + i, 840, 594);
            targets_.push_back(BuildTarget(i == 0 ? "cat" : "dog", 297, 210, art));
            coloured_.push_back(ColourInPage(art, 40 + i));
        }
    }

    static void TearDownTestSuite()
    {
        targets_.clear();
        coloured_.clear();
    }

    ImageTrackerTest() { tracker.SetTargets({&targets_[0], &targets_[1]}); }

    // Runs the camera through the tracker, recording every found and lost
    // change as "frame:name+" or "frame:name-".
    std::string Run(SyntheticCamera& camera, int frames, double* worstError = nullptr)
    {
        std::string changes;
        RgbaBuffer frame;
        for (int i = 0; i < frames && camera.Read(frame); ++i) {
            const auto& results = tracker.Process(frame);
            for (std::size_t t = 0; t < results.size(); ++t) {
                const auto& r = results[t];
                if (r.change != TrackingChange::None)
                    changes += std::to_string(i) + ":" + r.name + (r.change == TrackingChange::Found ? "+ " : "- ");
                const auto& truth = camera.GroundTruth().size() > t ? camera.GroundTruth()[t] : std::nullopt;
                if (worstError && r.seen && truth)
                    *worstError = std::max(*worstError, AlignmentError(r.outline, *truth));
            }
        }
        return changes;
    }

    static inline std::vector<TargetRecord> targets_;
    static inline std::vector<RgbaBuffer> coloured_;
    ImageTracker tracker;
};

// In view from frame 5 to 29, moving and tilting; out of view from 30.
std::optional<SyntheticPose> Visit(int f)
{
    if (f < 5 || f >= 30)
        return std::nullopt;
    return SyntheticPose{float(10 + f), float(3 * f), float(f - 15), 0.55f, float(0.45 + 0.004 * f), 0.5f};
}

TEST_F(ImageTrackerTest, PageIsFoundOnItsSecondFrameAndLostOnItsThirdFrameAway)
{
    SyntheticCamera camera(640, 480, {{coloured_[0], Visit}});
    double worst = 0;
    EXPECT_EQ(Run(camera, 40, &worst), "6:cat+ 32:cat- ");
    EXPECT_LT(worst, 3.0);
}

TEST_F(ImageTrackerTest, OneFrameWithoutThePageChangesNothing)
{
    const auto flicker = [](int f) -> std::optional<SyntheticPose> {
        if (f == 12 || f == 20 || f == 21)
            return std::nullopt;
        return SyntheticPose{25, 60, 0, 0.5f, 0.5f, 0.5f};
    };
    SyntheticCamera camera(640, 480, {{coloured_[1], flicker}});
    EXPECT_EQ(Run(camera, 30), "1:dog+ ");
}

TEST_F(ImageTrackerTest, FollowsTwoPagesAtOnce)
{
    const auto left = [](int f) {
        return std::optional(SyntheticPose{20, 0, float(f % 7), 0.4f, 0.27f, float(0.5 + 0.005 * f)});
    };
    const auto right = [](int f) -> std::optional<SyntheticPose> {
        if (f >= 20)
            return std::nullopt;
        return SyntheticPose{30, 90, -5, 0.4f, 0.73f, 0.45f};
    };
    SyntheticCamera camera(640, 480, {{coloured_[0], left}, {coloured_[1], right}});
    double worst = 0;
    const std::string changes = Run(camera, 30, &worst);
    // Both found within three frames (which one first depends on which the
    // first frame's features favour), the one that leaves lost on its third
    // frame away, the other kept.
    EXPECT_NE(FrameOf(changes, "cat+", 3), -1) << changes;
    EXPECT_NE(FrameOf(changes, "dog+", 3), -1) << changes;
    EXPECT_EQ(FrameOf(changes, "dog-"), 22) << changes;
    EXPECT_EQ(FrameOf(changes, "cat-"), -1) << changes;
    EXPECT_LT(worst, 3.0);
    EXPECT_TRUE(tracker.Results()[0].found);
}

TEST_F(ImageTrackerTest, FindsNothingWithoutAPage)
{
    const RgbaBuffer stranger = ColourInPage(DrawLineArtPage(77, 840, 594), 5);
    SyntheticCamera empty(640, 480, {}, 3);
    EXPECT_EQ(Run(empty, 30), "");
    SyntheticCamera other(640, 480, {{stranger, [](int f) { return std::optional(SyntheticPose{float(f), 0, 0, 0.6f, 0.5f, 0.5f}); }}}, 4);
    EXPECT_EQ(Run(other, 30), "");
}

// Line-art pages of one kind share their border, sun, clouds and ground, so
// a page that is not in the database can pass the detection as one that is,
// and its shared parts hold about a third of the anchored points: it must
// still not be followed. Three pages and a stranger seen at several tilts.
TEST(ImageTrackerStrangerTest, APageNotInTheDatabaseIsNeverSeen)
{
    std::vector<TargetRecord> theme;
    for (std::uint32_t i = 0; i < 3; ++i)
        theme.push_back(BuildTarget("page" + std::to_string(i), 297, 210, DrawLineArtPage(100 + i, 840, 594)));
    ImageTracker tracker;
    tracker.SetTargets({&theme[0], &theme[1], &theme[2]});
    const RgbaBuffer stranger = ColourInPage(DrawLineArtPage(999, 840, 594), 3);
    int seen = 0;
    for (const std::uint32_t seed : {62u, 124u, 186u}) {
        SyntheticCamera camera(640, 480, {{stranger, [](int f) {
                                               return std::optional(SyntheticPose{float(10 + f % 40), 30, 0, 0.6f, 0.5f, 0.5f});
                                           }}},
                               seed);
        tracker.Reset();
        RgbaBuffer frame;
        for (int i = 0; i < 100 && camera.Read(frame); ++i) {
            for (const auto& r : tracker.Process(frame))
                seen += r.seen;
        }
    }
    EXPECT_EQ(seen, 0);
}

// Heavy blur leaves a page's lines a fraction as dark as the reference's.
// The page must still be found and followed while it shrinks to 30 % of the
// frame, its outline within a few pixels of the blur's own size.
TEST_F(ImageTrackerTest, UnderHeavyBlurAShrinkingPageIsFollowed)
{
    const auto shrinking = [](int f) {
        return std::optional(SyntheticPose{float(10 + f), 50, 0, float(0.7 - 0.013 * f), 0.5f, 0.5f});
    };
    SyntheticCamera camera(640, 480, {{coloured_[0], shrinking}});
    camera.SetLook({2.2f, 2, 1, 0});
    double worst = 0;
    EXPECT_EQ(Run(camera, 32, &worst), "1:cat+ ");
    EXPECT_LT(worst, 12.0);
}

// A phone that shakes in a dim room blurs the page by about 3 pixels: its
// lines come out faint and wide, and few of its features match. The page is
// still found on its second frame.
TEST_F(ImageTrackerTest, UnderHeavyBlurAPageIsFoundFromCold)
{
    const SyntheticPose poses[] = {
        {36, 352, -4, 0.42f, 0.53f, 0.45f}, {10, 5, -77, 0.42f, 0.42f, 0.63f},  {33, 285, 5, 0.51f, 0.48f, 0.68f},
        {12, 265, 117, 0.4f, 0.54f, 0.36f}, {25, 260, 9, 0.45f, 0.63f, 0.44f},  {4, 170, -89, 0.41f, 0.63f, 0.41f},
        {31, 56, -161, 0.6f, 0.4f, 0.63f},
    };
    for (const SyntheticPose& pose : poses) {
        tracker.Reset();
        SyntheticCamera camera(640, 480, {{coloured_[0], [pose](int) { return pose; }}}, 7);
        camera.SetLook({3, 2, 1, 0});
        double worst = 0;
        EXPECT_EQ(Run(camera, 3, &worst), "1:cat+ ") << "tilt " << pose.tiltDegrees << ", turn " << pose.rollDegrees;
        // The page itself, not something else: how closely its outline is
        // followed under such blur is the tracking's matter.
        EXPECT_LT(worst, 25.0);
    }
}

// A page held at arm's length fills under a quarter of the frame's width,
// less when tilted: it is found within its first three frames at any turn.
TEST_F(ImageTrackerTest, APageUnderAQuarterOfTheFrameWideIsFound)
{
    const SyntheticPose poses[] = {
        {0, 0, 0, 0.23f, 0.5f, 0.5f},        {23, 132, -179, 0.23f, 0.57f, 0.5f}, {37, 31, -68, 0.23f, 0.34f, 0.48f},
        {37, 30, -139, 0.23f, 0.62f, 0.63f}, {39, 124, -53, 0.23f, 0.34f, 0.49f}, {30, 70, -5, 0.23f, 0.34f, 0.31f},
    };
    for (const SyntheticPose& pose : poses) {
        tracker.Reset();
        SyntheticCamera camera(640, 480, {{coloured_[1], [pose](int) { return pose; }}}, 7);
        camera.SetLook({0.8f, 2, 1, 0.2f});
        double worst = 0;
        const std::string changes = Run(camera, 3, &worst);
        EXPECT_NE(FrameOf(changes, "dog+", 2), -1) << "tilt " << pose.tiltDegrees << ", turn " << pose.rollDegrees;
        EXPECT_LT(worst, 3.0);
    }
}

TEST_F(ImageTrackerTest, FramesTooSmallOrFlatFindNothing)
{
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {12, 9}, {640, 2}, {64, 48}, {640, 480}}) {
        RgbaBuffer flat(w, h);
        std::fill(flat.pixels.begin(), flat.pixels.end(), 200);
        for (int i = 0; i < 3; ++i) {
            for (const auto& r : tracker.Process(flat))
                EXPECT_FALSE(r.seen) << w << "x" << h;
        }
    }
    RgbaBuffer truncated(640, 480);
    truncated.pixels.resize(100);
    EXPECT_FALSE(tracker.Process(truncated)[0].seen);
}

// The tracker's outline is good enough to lift the page off the frame.
TEST_F(ImageTrackerTest, CaptureThroughTheTrackedOutlineReproducesThePage)
{
    SyntheticCamera camera(640, 480, {{coloured_[0], [](int) { return std::optional(SyntheticPose{40, 30, 5, 0.7f, 0.5f, 0.5f}); }}});
    RgbaBuffer frame;
    for (int i = 0; i < 3; ++i) {
        camera.Read(frame);
        tracker.Process(frame);
    }
    ASSERT_TRUE(tracker.Results()[0].found);
    RegionCapture capture;
    capture.SetPlaneExtents(297, 210);
    capture.Update(frame, tracker.Results()[0].outline);
    const auto& page = coloured_[0];
    cv::Mat flat;
    cv::resize(vision::RgbaView(page), flat, cv::Size(512, 362), 0, 0, cv::INTER_AREA);
    const auto& target = capture.Target();
    EXPECT_GE(cv::PSNR(vision::RgbaView(target), flat), 25.0);
}

// A hand comes in over the page's right edge and stays, covering 30 % of
// it, while the page moves: the page stays found, and the capture shows the
// hand where it lies and the page everywhere else.
TEST_F(ImageTrackerTest, UnderAHandThePageIsFollowedAndTheCaptureShowsTheHand)
{
    const auto pose = [](int f) { return std::optional(SyntheticPose{float(20 + f), 40, 5, 0.6f, float(0.45 + 0.004 * f), 0.5f}); };
    const auto hand = [](int f) { return std::optional(SyntheticHand{PageEdge::Right, 0.45f, 0.3f, std::min(1.f, f / 10.f), 10}); };
    SyntheticCamera camera(640, 480, {{coloured_[0], pose, hand}});
    double worst = 0;
    EXPECT_EQ(Run(camera, 20, &worst), "1:cat+ ");
    EXPECT_LT(worst, 3.0);
    RgbaBuffer frame;
    camera.Read(frame);
    const auto& r = tracker.Process(frame)[0];
    ASSERT_TRUE(r.seen);
    RegionCapture capture;
    capture.SetTrueColours(false);
    capture.SetPlaneExtents(297, 210);
    capture.Update(frame, r.outline);
    const cv::Mat texels = vision::RgbaView(capture.Target());

    // Away from the hand's rim: surely hand, surely page.
    const auto drawn = HandMask(*hand(20), texels.cols, texels.rows);
    const cv::Mat mask(texels.size(), CV_8U, const_cast<std::uint8_t*>(drawn.data()));
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9));
    cv::Mat underHand, pageOnly;
    cv::erode(mask, underHand, kernel);
    cv::dilate(mask, pageOnly, kernel);
    pageOnly = pageOnly == 0;
    int skin = 0;
    for (int y = 0; y < texels.rows; ++y) {
        for (int x = 0; x < texels.cols; ++x) {
            const cv::Vec4b t = texels.at<cv::Vec4b>(y, x);
            skin += underHand.at<std::uint8_t>(y, x) && t[0] > 120 && t[0] > t[1] && t[1] > t[2] && t[0] - t[2] > 40;
        }
    }
    EXPECT_GE(skin, 0.95 * cv::countNonZero(underHand));
    cv::Mat flat, difference;
    cv::resize(vision::RgbaView(coloured_[0]), flat, texels.size(), 0, 0, cv::INTER_AREA);
    cv::absdiff(texels, flat, difference);
    difference.convertTo(difference, CV_32F);
    const double meanSquare = cv::mean(difference.mul(difference), pageOnly)[0];
    EXPECT_GE(10 * std::log10(255.0 * 255.0 / meanSquare), 25.0);
}

TEST(TargetBuilder, RatesADetailedPageWellAndABlankPagePoorly)
{
    const auto detailed = RateTarget(BuildTarget("cat", 297, 210, DrawLineArtPage(3, 840, 594)));
    EXPECT_GE(detailed.stars, 2);
    EXPECT_TRUE(detailed.warnings.empty() || detailed.stars <= 2);
    RgbaBuffer blank(840, 594);
    std::fill(blank.pixels.begin(), blank.pixels.end(), 255);
    const auto poor = RateTarget(BuildTarget("blank", 297, 210, blank));
    EXPECT_EQ(poor.stars, 0);
    EXPECT_FALSE(poor.warnings.empty());
}

} // namespace
} // namespace pagelift
