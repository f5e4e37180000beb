/*
 * Runs the programs at PAGELIFT_ARDB and PAGELIFT_ARTRACK as child processes and judges them by
 * exit status and printed text. A tracking test draws a page, saves it as a PNG in its own
 * temporary folder, has the first program build database.xml and hands that file to the second
 * with pictures to search. The build has to come first, because the tracker reads what it left on
 * disk. Status 2 is expected for unusable arguments, 1 for input that is missing or unreadable.
 */
#include "engine/ar/ColouringPage.h"
#include "engine/ar/SyntheticCamera.h"
#include "engine/ar/vision/RgbaView.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pagelift {
namespace {

// A failed ASSERT returns from this helper only: the test is marked as failed, but the caller
// carries on without the picture.
void SavePng(const RgbaBuffer& image, const std::filesystem::path& path)
{
    const cv::Mat rgba = vision::RgbaView(image);
    cv::Mat bgr;
    // imwrite takes its channels in BGR order; without the swap red and blue would trade places in
    // the file.
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    ASSERT_TRUE(cv::imwrite(path.string(), bgr));
}

// The status stays -1 when the command could not be started or did not exit normally, which
// matches none of the codes the tests expect.
struct Output {
    int status = -1;
    std::string text;
};

// The shell runs the command with stderr merged into stdout, so error messages and stray library
// output can be checked in the same text.
Output RunCommand(const std::string& command)
{
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    // Reads until the child closes its output, before pclose: a child with more to print than the
    // pipe holds would otherwise never get to finish.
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
    // Frames 0 and 1 are without the page; from frame 2 on it lies still in one pose.
    SyntheticCamera camera(640, 480, {{ColourInPage(art, 32), [](int f) -> std::optional<SyntheticPose> {
                                           if (f < 2)
                                               return std::nullopt;
                                           return SyntheticPose{30, 45, 3, 0.6f, 0.5f, 0.5f};
                                       }}});
    RgbaBuffer frame;
    for (int i = 0; i < 6; ++i) {
        camera.Read(frame);
        // A path, not "f" + std::string&&, which g++ 12 at -O3 falsely reports as -Wrestrict.
        std::filesystem::path name = "f";
        name += std::to_string(i) + ".png";
        SavePng(frame, dir.Path() / "frames" / name);
    }
    // Taken after the last read, so this is the outline in frame 5, the frame whose corners are
    // compared below.
    const PageOutline truth = *camera.GroundTruth()[0];

    const std::string folder = dir.Path().string();
    // 297 x 210 mm has the proportions of the 840 x 594 artwork (both about 1.414), so no size
    // warning may appear.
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
    // One line per frame and nothing else: as stderr is merged in, an extra message would also
    // break the count.
    ASSERT_EQ(perFrame.size(), 6u) << tracked.text;
    EXPECT_EQ(perFrame[0], "frame 0: -");
    EXPECT_EQ(perFrame[2], "frame 2: -") << "found on its second frame";
    float x[4], y[4];
    // sscanf returns the number of values it filled: 8 means four corners of two coordinates, read
    // in the order of the truth's outline.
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
    EXPECT_NE(badPage.text.find("NAME,IMAGE,WIDTH_MM,HEIGHT_MM"), std::string::npos) << badPage.text;
    const Output missing = RunCommand(std::string(PAGELIFT_ARDB) + " build " + folder + " --page cat," + folder + "/no.png,1,1");
    EXPECT_EQ(missing.status, 1);
    // Neither build above succeeded, so there is no database.xml in the folder to open.
    const Output noDatabase = RunCommand(std::string(PAGELIFT_ARTRACK) + " " + folder + "/database.xml " + folder);
    EXPECT_EQ(noDatabase.status, 1);
    EXPECT_NE(noDatabase.text.find("cannot read"), std::string::npos) << noDatabase.text;
}

// A theme author's first session: a database into a folder that does not
// exist yet, checked against one photograph of the page.
TEST(ArTools, ASinglePictureIsJudgedOnItsOwnFrame)
{
    test::TempDir dir;
    const RgbaBuffer art = DrawLineArtPage(31, 840, 594);
    SavePng(art, dir.Path() / "cat.png");
    SyntheticCamera camera(640, 480, {{ColourInPage(art, 32), [](int) -> std::optional<SyntheticPose> {
                                           return SyntheticPose{20, 30, 2, 0.6f, 0.5f, 0.5f};
                                       }}});
    RgbaBuffer frame;
    camera.Read(frame);
    SavePng(frame, dir.Path() / "photo.png");
    const std::string folder = dir.Path().string();
    // Two levels are missing here, theme and ar, and the build has to create both.
    const std::string db = folder + "/theme/ar";

    const Output built = RunCommand(std::string(PAGELIFT_ARDB) + " build " + db + " --page cat," + folder + "/cat.png,297,210");
    ASSERT_EQ(built.status, 0) << built.text;
    const Output tracked = RunCommand(std::string(PAGELIFT_ARTRACK) + " " + db + "/database.xml " + folder + "/photo.png");
    EXPECT_EQ(tracked.status, 0) << tracked.text;
    // rfind from position 0 can only match at the very start, so this tests the prefix. The page
    // must be reported on frame 0, whereas in a sequence its first frame still gives "-".
    EXPECT_EQ(tracked.text.rfind("frame 0: cat TL ", 0), 0u) << tracked.text;

    // The rate command takes the database's folder, not the path of database.xml.
    const Output rated = RunCommand(std::string(PAGELIFT_ARDB) + " rate " + db);
    EXPECT_EQ(rated.status, 0) << rated.text;
    EXPECT_NE(rated.text.find("cat: "), std::string::npos) << rated.text;
}

TEST(ArTools, AuthorMistakesAreNamed)
{
    test::TempDir dir;
    const std::string folder = dir.Path().string();
    SavePng(DrawLineArtPage(31, 840, 594), dir.Path() / "cat.png");
    // Each temporary stream is closed at the end of its statement, so the contents are on disk
    // before a command runs.
    std::ofstream(dir.Path() / "broken.png") << "not a picture";
    std::ofstream(dir.Path() / "broken.mp4") << "not a video";
    const std::string page = " --page cat," + folder + "/cat.png,";
    const std::string ardb = std::string(PAGELIFT_ARDB) + " build " + folder;

    // A unit, a word, a missing height, a negative width and "nan" are all refused. The last needs
    // care, since common number parsers accept it and every ordering comparison with it is false.
    for (const char* size : {"297mm,210", "abc,210", "297,", "-297,210", "nan,210"}) {
        const Output refused = RunCommand(ardb + page + size);
        EXPECT_EQ(refused.status, 2) << size << ": " << refused.text;
        EXPECT_NE(refused.text.find("millimetres"), std::string::npos) << refused.text;
    }
    // An upright size for a wide drawing is only warned about: the status is still 0.
    const Output swapped = RunCommand(ardb + page + "210,297");
    EXPECT_EQ(swapped.status, 0) << swapped.text;
    EXPECT_NE(swapped.text.find("warning: cat: 210 x 297 mm"), std::string::npos) << swapped.text;
    // Builds into the same folder again, so the tracker runs below use the database with the
    // fitting size.
    const Output fits = RunCommand(ardb + page + "297,210");
    EXPECT_EQ(fits.text.find("warning"), std::string::npos) << fits.text;

    const std::string artrack = std::string(PAGELIFT_ARTRACK) + " " + folder + "/database.xml ";
    const Output missing = RunCommand(artrack + folder + "/nothing.png");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.text.find("no such input"), std::string::npos) << missing.text;
    for (const char* name : {"/broken.png", "/broken.mp4"}) {
        const Output unreadable = RunCommand(artrack + folder + name);
        EXPECT_EQ(unreadable.status, 1) << name;
        EXPECT_NE(unreadable.text.find("error: "), std::string::npos) << unreadable.text;
        EXPECT_EQ(unreadable.text.find("WARN"), std::string::npos) << "the media library's own noise: " << unreadable.text;
    }
}

} // namespace
} // namespace pagelift
