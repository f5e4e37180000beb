/*
 * Checks how a camera choice is parsed from text, which of several settings wins, and what the
 * synthetic camera delivers once opened. Parsing is tested on plain strings, while the precedence
 * test goes through the config file, the environment and an override in turn. The last test opens
 * a choice and reads frames from it, comparing the page corners the camera reports with the
 * frame's bounds.
 */
#include "engine/ar/SyntheticCamera.h"
#include "engine/gfx/ImageCodec.h"
#include "src/scan/CameraChoice.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LogCapture.h"

#include <cstdlib>
#include <fstream>

namespace pagelift::test {
namespace {

TEST(CameraChoice, ReadsDeviceFileAndSyntheticChoices)
{
    struct Case {
        std::string text;
        // An empty kind means the text must be refused; device and path are then not looked at.
        std::optional<CameraChoice::Kind> kind;
        int device = 0;
        std::string path;
    };
    // A bare number is a device, but trailing letters or a negative number are refused. Only the
    // first colon separates, so a path may hold a drive colon and spaces.
    const Case cases[] = {
        { "0", CameraChoice::Kind::Device, 0, "" },
        { "device:2", CameraChoice::Kind::Device, 2, "" },
        { "file:/videos/page.mp4", CameraChoice::Kind::File, 0, "/videos/page.mp4" },
        { "synthetic:pages/dog_page_coloured.jpg", CameraChoice::Kind::Synthetic, 0, "pages/dog_page_coloured.jpg" },
        { "file:C:/pages/a b.png", CameraChoice::Kind::File, 0, "C:/pages/a b.png" },
        { "device:-1", std::nullopt, 0, "" }, { "device:", std::nullopt, 0, "" }, { "2x", std::nullopt, 0, "" },
        { "file:", std::nullopt, 0, "" }, { "webcam:0", std::nullopt, 0, "" }, { "", std::nullopt, 0, "" },
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto choice = CameraChoice::Parse(c.text);
        // Stops the test on a mismatch, so the accesses below have both a choice and an expected
        // kind.
        ASSERT_EQ(choice.has_value(), c.kind.has_value());
        if (!choice)
            continue;
        EXPECT_EQ(choice->kind, *c.kind);
        EXPECT_EQ(choice->device, c.device);
        EXPECT_EQ(choice->path.string(), c.path);
    }
    EXPECT_TRUE(log.Contains("not a camera: \"webcam:0\""));
}

class CameraChoiceSettingsTest : public AppTest {
protected:
    // The environment variable and the override belong to the whole process and would otherwise
    // leak into later tests.
    ~CameraChoiceSettingsTest() override
    {
        unsetenv("PAGELIFT_CAMERA");
        CameraChoice::Override(std::nullopt);
    }
    void WriteConfig(const std::string& json)
    {
        std::ofstream(data.Path() / "pagelift.json") << json;
        // Settings are reset after the file is written, so the next query picks up the new text.
        DeploymentSettings::Reset();
    }
};

TEST_F(CameraChoiceSettingsTest, CommandLineBeatsEnvironmentBeatsConfigFile)
{
    EXPECT_EQ(CameraChoice::Current().kind, CameraChoice::Kind::Device) << "the first real camera by default";
    EXPECT_EQ(CameraChoice::Current().device, 0);
    WriteConfig(R"({"camera": "device:3"})");
    EXPECT_EQ(CameraChoice::Current().device, 3);
    // The config file still names device 3, so a File result shows that the environment wins. The
    // variable likewise stays set while the override is tried.
    setenv("PAGELIFT_CAMERA", "file:/tmp/clip.mp4", 1);
    DeploymentSettings::Reset();
    EXPECT_EQ(CameraChoice::Current().kind, CameraChoice::Kind::File);
    CameraChoice::Override("synthetic:/tmp/page.png");
    EXPECT_EQ(CameraChoice::Current().kind, CameraChoice::Kind::Synthetic);
    CameraChoice::Override("nonsense");
    LogCapture log;
    // The fallback is the default device, not the next source down: the environment still names a
    // file at this point.
    EXPECT_EQ(CameraChoice::Current().kind, CameraChoice::Kind::Device) << "an unreadable choice falls back";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(CameraChoiceSettingsTest, TheSyntheticCameraFilmsTheGivenPageWhollyInView)
{
    Bitmap page(420, 297, Rgba8 { 250, 250, 250, 255 });
    ASSERT_TRUE(ImageCodec::SavePng(page, data.Path() / "page.png"));
    auto choice = CameraChoice::Parse("synthetic:" + (data.Path() / "page.png").string());
    ASSERT_TRUE(choice);
    auto source = choice->Open();
    ASSERT_TRUE(source);
    // The reported page corners are available on the synthetic camera only, hence the cast from
    // the general source.
    auto* camera = dynamic_cast<SyntheticCamera*>(source.get());
    ASSERT_TRUE(camera);
    RgbaBuffer frame;
    // The check is repeated over 600 frames so that it covers the view as it goes on, not just the
    // first picture. Bounds are strict: a corner on the frame's edge fails.
    for (int i = 0; i < 600; i += 1) {
        ASSERT_TRUE(source->Read(frame));
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, 480);
        const auto& corners = camera->GroundTruth().at(0);
        ASSERT_TRUE(corners);
        for (const Point2& corner : *corners) {
            EXPECT_GT(corner.x, 0.0f);
            EXPECT_LT(corner.x, 640.0f);
            EXPECT_GT(corner.y, 0.0f);
            EXPECT_LT(corner.y, 480.0f);
        }
    }

    LogCapture log;
    // Parsing accepts a path without needing the file; the failure appears on opening, as an empty
    // result and a log message.
    EXPECT_FALSE(CameraChoice::Parse("synthetic:" + (data.Path() / "missing.png").string())->Open());
    EXPECT_TRUE(log.Contains("cannot read the synthetic camera's page"));
}

} // namespace
} // namespace pagelift::test
