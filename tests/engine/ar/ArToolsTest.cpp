#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/vision/RgbaView.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <sstream>

namespace pagelift {
namespace {

void SavePng(const RgbaBuffer& image, const std::filesystem::path& path)
{
    const cv::Mat rgba = vision::RgbaView(image);
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    ASSERT_TRUE(cv::imwrite(path.string(), bgr));
}

struct Output {
    int status = -1;
    std::string text;
};

Output RunCommand(const std::string& command)
{
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.text.append(buffer, n);
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The author's path: build a database from the artwork, then run the
// tracker command over a filmed sequence of the coloured page.
TEST(ArTools, BuildADatabaseAndTrackASequenceWithIt)
{
    test::TempDir dir;
    const RgbaBuffer art = DrawLineArtPage(31, 840, 594);
    SavePng(art, dir.Path() / "cat.png");
    std::filesystem::create_directory(dir.Path() / "frames");
    SyntheticCamera camera(640, 480, {{ColourInPage(art, 32), [](int f) -> std::optional<SyntheticPose> {
                                           if (f < 2)
                                               return std::nullopt;
                                           return SyntheticPose{30, 45, 3, 0.6f, 0.5f, 0.5f};
                                       }}});
    RgbaBuffer frame;
    for (int i = 0; i < 6; ++i) {
        camera.Read(frame);
        SavePng(frame, dir.Path() / "frames" / ("f" + std::to_string(i) + ".png"));
    }
    const PageOutline truth = *camera.GroundTruth()[0];

    const std::string folder = dir.Path().string();
    const Output built = RunCommand(std::string(PAGELIFT_ARDB) + " build " + folder + " --page cat," + folder + "/cat.png,297,210");
    ASSERT_EQ(built.status, 0) << built.text;
    EXPECT_NE(built.text.find("cat: "), std::string::npos) << built.text;
    EXPECT_EQ(built.text.find("warning"), std::string::npos) << built.text;

    const Output tracked = RunCommand(std::string(PAGELIFT_ARTRACK) + " " + folder + "/database.xml " + folder + "/frames");
    ASSERT_EQ(tracked.status, 0) << tracked.text;
    std::istringstream lines(tracked.text);
    std::vector<std::string> perFrame;
    for (std::string line; std::getline(lines, line);)
        perFrame.push_back(line);
    ASSERT_EQ(perFrame.size(), 6u) << tracked.text;
    EXPECT_EQ(perFrame[0], "frame 0: -");
    EXPECT_EQ(perFrame[2], "frame 2: -") << "found on its second frame";
    float x[4], y[4];
    ASSERT_EQ(std::sscanf(perFrame[5].c_str(), "frame 5: cat TL %f,%f TR %f,%f BR %f,%f BL %f,%f;", &x[0], &y[0], &x[1],
                          &y[1], &x[2], &y[2], &x[3], &y[3]),
              8)
        << perFrame[5];
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(x[k], truth[k].x, 3) << k;
        EXPECT_NEAR(y[k], truth[k].y, 3) << k;
    }
}

TEST(ArTools, BadArgumentsAndBadDatabasesFailClearly)
{
    test::TempDir dir;
    const std::string folder = dir.Path().string();
    const Output badPage = RunCommand(std::string(PAGELIFT_ARDB) + " build " + folder + " --page cat,nothing.png");
    EXPECT_EQ(badPage.status, 2);
    EXPECT_NE(badPage.text.find("NAME,IMAGE,WIDTH,HEIGHT"), std::string::npos) << badPage.text;
    const Output missing = RunCommand(std::string(PAGELIFT_ARDB) + " build " + folder + " --page cat," + folder + "/no.png,1,1");
    EXPECT_EQ(missing.status, 1);
    const Output noDatabase = RunCommand(std::string(PAGELIFT_ARTRACK) + " " + folder + "/database.xml " + folder);
    EXPECT_EQ(noDatabase.status, 1);
    EXPECT_NE(noDatabase.text.find("cannot read"), std::string::npos) << noDatabase.text;
}

} // namespace
} // namespace pagelift
