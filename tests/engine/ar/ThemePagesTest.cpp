#include "engine/ar/ImageTracker.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/TargetDatabase.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>

namespace pagelift {
namespace {

// The sample theme's pages, as the theme generator draws them: every page
// of a theme has the same border, sun, clouds, flowers and ground, and only
// the animal differs, as in many real colouring books.
class ThemePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        themes_ = new test::TempDir;
        const std::string command =
            std::string("'") + PAGELIFT_THEMEGEN + "' '" + themes_->Path().string() + "' --no-speech > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto loaded = LoadTargetDatabase(themes_->Path() / "animals" / "1" / "database.xml");
        ASSERT_TRUE(loaded.database) << loaded.error;
        database_ = new TargetDatabase(std::move(*loaded.database));
    }

    static void TearDownTestSuite()
    {
        delete database_;
        delete themes_;
    }

    static RgbaBuffer ColouredPage(const std::string& model)
    {
        const cv::Mat bgr = cv::imread((themes_->Path() / "animals" / "pages" / (model + "_page_coloured.jpg")).string());
        cv::Mat rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        RgbaBuffer page(rgba.cols, rgba.rows);
        std::memcpy(page.pixels.data(), rgba.data, page.pixels.size());
        return page;
    }

    static std::vector<const TargetRecord*> Records()
    {
        std::vector<const TargetRecord*> records;
        for (const auto& target : database_->targets)
            records.push_back(&target);
        return records;
    }

    static inline test::TempDir* themes_ = nullptr;
    static inline TargetDatabase* database_ = nullptr;
};

// Right after a restart no page is followed, so every target is matched
// against the whole frame at once, and a sibling's pose on the page shown
// used to pass the line check: the cat was reported on the dog's page and a
// scan went out under the cat's name. These views (and camera seeds) are
// ones where that happened.
TEST_F(ThemePagesTest, AfterARestartOnlyThePageShownIsReported)
{
    struct View {
        const char* shown;
        SyntheticPose pose;
        float blur;
        std::uint32_t seed;
    };
    const View views[] = {
        {"dog", {28.9860706f, 353.328735f, -17.4197235f, 0.579525173f, 0.435449213f, 0.562746525f}, 0.512290597f, 113},
        {"dog", {2.81556177f, 63.9032593f, -18.7699947f, 0.462070912f, 0.482958376f, 0.442608982f}, 0.104163639f, 179},
        {"cat", {35.7158813f, 15.1679049f, 13.2175083f, 0.575519741f, 0.426581174f, 0.406011909f}, 0.547929704f, 184},
        {"cat", {14.8919353f, 211.776688f, 16.2467308f, 0.631554723f, 0.430379868f, 0.551643133f}, 0.661975026f, 209},
        {"cat", {9.46988487f, 72.6261215f, 13.5960331f, 0.416257024f, 0.548588336f, 0.427160472f}, 0.367014319f, 232},
        {"cat", {26.4557686f, 149.368362f, -16.1969185f, 0.637812018f, 0.487147719f, 0.536264062f}, 1.04874957f, 244},
        {"cat", {47.8971024f, 131.749557f, 11.0220861f, 0.459848255f, 0.494144648f, 0.44338879f}, 0.24193655f, 261},
    };
    ImageTracker tracker;
    tracker.SetTargets(Records());
    for (const View& view : views) {
        const SyntheticPose pose = view.pose;
        SyntheticCamera camera(640, 480,
                               {{ColouredPage(view.shown), [pose](int f) {
                                     SyntheticPose moved = pose;
                                     moved.centreX += 0.002f * float(f);
                                     return std::optional(moved);
                                 }}},
                               view.seed);
        camera.SetLook({view.blur, 2, 1, 0});
        tracker.Reset();
        RgbaBuffer frame;
        for (int i = 0; i < 4 && camera.Read(frame); ++i) {
            for (const auto& r : tracker.Process(frame))
                EXPECT_TRUE(r.name == view.shown || !r.seen) << r.name << " on the " << view.shown << " page, seed " << view.seed;
        }
        for (const auto& r : tracker.Results())
            EXPECT_TRUE(r.name != view.shown || r.found) << view.shown << " not found, seed " << view.seed;
    }
}

} // namespace
} // namespace pagelift
