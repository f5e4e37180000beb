/*
 * Tests the parts of the scan scene one by one, without a server. The encoder tests start a
 * JpegEncoder, poll its flag while a worker thread does the work, take the bytes and read them
 * back with InspectJpeg and the decoder. The uploader test feeds answers straight to the URL
 * reader. The scene tests attach single components to bare objects, set their fields by hand and
 * step the app or feed the capture to see how they react.
 */
#include "engine/ar/ArCameraBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/Text.h"
#include "src/scan/AppController.h"
#include "src/scan/CaptureOrientation.h"
#include "src/scan/CheckCaptureBound.h"
#include "src/scan/JpegEncoder.h"
#include "src/scan/ScanUploader.h"
#include "src/ui/LocalizationManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/scan/JpegInspect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace pagelift {
namespace {

// A capture-sized picture whose top half is warm and bottom half cool, with
// a gradient across, and a transparent corner (alpha must not matter).
Bitmap CapturePicture()
{
    Bitmap picture(512, 362);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // Half of x runs from 0 to 255 over the 512 columns, so the cast to a byte never
            // wraps.
            const auto shade = static_cast<std::uint8_t>(x / 2);
            const bool top = y < picture.Height() / 2;
            const std::uint8_t alpha = (x < 64 && y < 64) ? 0 : 255;
            picture.Set(x, y, top ? Rgba8 { 220, shade, 40, alpha } : Rgba8 { 30, shade, 200, alpha });
        }
    }
    return picture;
}

// Blocks until the worker has finished, with no time limit of its own. The bytes are taken only
// after the flag is up, because TakeBytes gives nothing before that.
std::vector<std::uint8_t> Encode(const Bitmap& picture)
{
    JpegEncoder encoder;
    encoder.Start(picture, JpegEncoder::DefaultQuality);
    while (!encoder.IsDone())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return encoder.TakeBytes();
}

TEST(JpegEncoder, WritesBaselineJfifAtFullColourResolutionWithTheQuality75Tables)
{
    const Bitmap picture = CapturePicture();
    const std::vector<std::uint8_t> file = Encode(picture);
    const test::JpegLayout layout = test::InspectJpeg(file);
    ASSERT_EQ(layout.error, "");
    EXPECT_TRUE(layout.jfif);
    EXPECT_TRUE(layout.baseline);
    EXPECT_FALSE(layout.progressive);
    EXPECT_EQ(layout.width, 512);
    EXPECT_EQ(layout.height, 362);
    ASSERT_EQ(layout.components.size(), 3u) << "Y, Cb, Cr: alpha dropped";
    for (const auto& component : layout.components) {
        EXPECT_EQ(component.h, 1) << "component " << component.id;
        EXPECT_EQ(component.v, 1) << "component " << component.id;
    }
    // Tables are looked up through the number each component names: the first component uses the
    // luminance table, the other two the chrominance one.
    EXPECT_EQ(layout.quantTables[layout.components[0].table], test::ScaledStandardTable(false, 75));
    EXPECT_EQ(layout.quantTables[layout.components[1].table], test::ScaledStandardTable(true, 75));
    EXPECT_EQ(layout.quantTables[layout.components[2].table], test::ScaledStandardTable(true, 75));
    // Quality 75 scales by 200 - 2 x 75 = 50 per cent, so the first luminance entry of 16 becomes
    // 8.
    EXPECT_EQ(layout.quantTables[0][0], 8) << "16 x 50 / 100";
    // The key is class << 4 with the table's id: 0x00 and 0x10 are DC and AC for luminance, 0x01
    // and 0x11 the same for chrominance. Both lists are sorted before the comparison, as a file
    // may hold its tables in any order.
    std::vector<std::pair<int, std::vector<int>>> standard {
        { 0x00, test::StandardHuffmanCounts(false, false) }, { 0x10, test::StandardHuffmanCounts(true, false) },
        { 0x01, test::StandardHuffmanCounts(false, true) }, { 0x11, test::StandardHuffmanCounts(true, true) }
    };
    auto written = layout.huffmanCounts;
    std::sort(written.begin(), written.end());
    std::sort(standard.begin(), standard.end());
    EXPECT_EQ(written, standard);

    const auto decoded = ImageCodec::DecodeJpeg(file);
    ASSERT_TRUE(decoded);
    EXPECT_LT(test::MeanChannelDifference(*decoded, picture), 3.0);
    // The picture changes colour at row 181, so row 40 lies in the warm half and row 320 in the
    // cool one, and (10, 10) lies in the transparent corner. The limits sit below the drawn 220
    // and 200 to leave room for coding loss; a file written upside down would have about 30 for
    // red at the top.
    const Rgba8 top = decoded->At(256, 40), bottom = decoded->At(256, 320), hidden = decoded->At(10, 10);
    EXPECT_GT(top.r, 180) << "the file's top row is the picture's top row";
    EXPECT_GT(bottom.b, 160);
    EXPECT_GT(hidden.r, 180) << "a transparent pixel keeps its colour";
    EXPECT_EQ(hidden.a, 255);
}

TEST(JpegEncoder, CopiesThePixelsWhenItStarts)
{
    Bitmap picture = CapturePicture();
    JpegEncoder encoder;
    EXPECT_FALSE(encoder.IsDone());
    EXPECT_TRUE(encoder.TakeBytes().empty()) << "nothing to take before the flag";
    encoder.Start(picture);
    // Overwrites the source while the encoder may still be at work. If it read the caller's bitmap
    // and not its own copy, the file could come out 8 pixels wide.
    picture = Bitmap(8, 8, Rgba8 { 0, 0, 0, 255 });
    while (!encoder.IsDone())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(test::InspectJpeg(encoder.TakeBytes()).width, 512);
}

// Encoders share one worker: started together, each gets its own picture and
// they finish in the order they were started, also when one of them is
// dropped before its turn. Large pictures come first, so a worker that took
// the newest first would finish the small last one while they still run.
TEST(JpegEncoder, EncodersStartedTogetherFinishInOrderWithTheirOwnPictures)
{
    const std::vector<int> widths { 256, 1600, 1500, 1400, 48 };
    std::vector<std::unique_ptr<JpegEncoder>> encoders;
    for (int width : widths) {
        encoders.push_back(std::make_unique<JpegEncoder>());
        // The bitmap is a temporary that dies with this statement, so the encoder has to hold its
        // own pixels. The widths all differ, which lets the width in each file tell whose picture
        // it got.
        encoders.back()->Start(Bitmap(width, 1000, Rgba8 { 90, 120, static_cast<std::uint8_t>(width % 256), 255 }));
    }
    // Drops the encoder of width 1500 whether its turn has come or not; those behind it must still
    // finish. Its place stays in the vector as null, so indices keep matching the widths.
    encoders[2].reset();
    // Waits for the last encoder alone and does not wait for the others afterwards: each earlier
    // one must already be done at that moment, which is what shows the order.
    while (!encoders.back()->IsDone())
        std::this_thread::yield();
    for (std::size_t i = 0; i < encoders.size(); ++i) {
        if (!encoders[i])
            continue;
        ASSERT_TRUE(encoders[i]->IsDone()) << "encoder " << i << " still runs after a later one finished";
        EXPECT_EQ(test::InspectJpeg(encoders[i]->TakeBytes()).width, widths[i]) << "encoder " << i;
    }
}

TEST(ScanUploader, ReadsTheUrlOnlyFromAnObjectDataHoldingAText)
{
    // The reader has to tell an answer without a usable URL from one that has it, so a number, a
    // missing key, data that is no object, a list at the top and text that is no JSON all give
    // nullopt. The last case lacks its closing brace: a URL that could be picked out of broken
    // JSON does not count.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases {
        { R"({"statuscode":200,"data":{"url":"http://h/uploads/a.jpg"}})", "http://h/uploads/a.jpg" },
        { R"({"data":{"url":""}})", "" },
        { R"({"data":{"url":42}})", std::nullopt },
        { R"({"data":{"link":"x"}})", std::nullopt },
        { R"({"data":"http://h/a.jpg"})", std::nullopt },
        { R"({"data":null})", std::nullopt },
        { R"([{"data":{"url":"x"}}])", std::nullopt },
        { R"({"url":"x"})", std::nullopt },
        { "<html>502</html>", std::nullopt },
        { "", std::nullopt },
        { R"({"data":{"url":"x"})", std::nullopt },
    };
    for (const auto& [answer, url] : cases)
        EXPECT_EQ(ScanUploader::ReadUploadUrl(answer), url) << answer;
}

class ScanSceneUiTest : public test::AppTest {
protected:
    // The localisation is one shared instance, so it is reset before and after each test;
    // otherwise a language chosen in one would carry over into the next.
    ScanSceneUiTest()
    {
        LocalizationManager::Reset();
        arCamera = GameObject::Create("AR Camera")->AddComponent<ArCameraBehaviour>();
    }
    ~ScanSceneUiTest() override { LocalizationManager::Reset(); }

    ArCameraBehaviour* arCamera = nullptr;
};

TEST_F(ScanSceneUiTest, BackCameraSwitchesFollowTheScreenAndAFrontCameraKeepsTheScenesOwn)
{
    ScreenOrientation screen = ScreenOrientation::LandscapeRight;
    auto* rule = GameObject::Create("Orientation")->AddComponent<CaptureOrientation>();
    rule->arCamera = arCamera;
    rule->backCamera = true;
    // Reads the local variable by reference, so assigning to screen is all it takes to turn the
    // device before the next step.
    rule->screenOrientation = [&screen] { return screen; };
    RegionCapture& capture = arCamera->Capture();

    Step();
    EXPECT_EQ(capture.Switches(), (OrientationSwitches { true, false, false })) << "set on the first frame";
    screen = ScreenOrientation::Portrait;
    Step();
    EXPECT_EQ(capture.Switches(), (OrientationSwitches { true, true, true }));
    // Nothing changed since the last frame: what the scene sets in between stays.
    capture.SetSwitches({ false, false, false });
    // The screen is still in portrait, so the rule has nothing to write. Had it written on every
    // frame, the switches would be back at three times true.
    Step();
    EXPECT_EQ(capture.Switches(), (OrientationSwitches { false, false, false }));
    screen = ScreenOrientation::PortraitUpsideDown;
    Step();
    EXPECT_EQ(capture.Switches(), (OrientationSwitches { false, false, true }));
    screen = ScreenOrientation::LandscapeLeft;
    Step();
    EXPECT_EQ(capture.Switches(), (OrientationSwitches { false, true, false }));

    // The screen also turns from landscape to portrait here, which would set all three switches
    // with a back camera. That they stay as the scene set them shows that the rule leaves a front
    // camera alone.
    rule->backCamera = false;
    capture.SetSwitches({ true, false, true });
    screen = ScreenOrientation::Portrait;
    Step();
    EXPECT_EQ(capture.Switches(), (OrientationSwitches { true, false, true })) << "front camera";
}

TEST_F(ScanSceneUiTest, FramingIndicatorFollowsTheCapturesBoundsSignals)
{
    GameObject* root = GameObject::Create("Bounds");
    GameObject* good = GameObject::Create("Good", root);
    GameObject* bad = GameObject::Create("Bad", root);
    bad->SetActive(false);
    auto* bound = root->AddComponent<CheckCaptureBound>();
    bound->Good = good;
    bound->Bad = bad;
    bound->textGood = GameObject::Create("TextGood", good)->AddComponent<Text>();
    bound->textBad = GameObject::Create("TextBad", bad)->AddComponent<Text>();
    bound->arCamera = arCamera;
    // The language is chosen before the first step, so the labels are filled in that language when
    // the component starts.
    LocalizationManager::Instance().SetCurrentLanguage("Vietnamese");
    Step();
    EXPECT_EQ(bound->textGood->GetText(), LocalizationManager::Localize("Good"));
    EXPECT_FALSE(bound->textGood->GetText().empty());

    const RgbaBuffer camera(640, 480);
    const PageOutline inside { { { 100, 100 }, { 500, 100 }, { 500, 380 }, { 100, 380 } } };
    // Two corners lie 80 pixels left of the 640 x 480 picture. The test gives five such updates
    // before it expects Bad, but only one good outline before it expects Good again.
    const PageOutline partlyOut { { { -80, 100 }, { 400, 100 }, { 400, 380 }, { -80, 380 } } };
    for (int i = 0; i < 5; ++i)
        arCamera->Capture().Update(camera, partlyOut);
    EXPECT_FALSE(good->ActiveSelf());
    EXPECT_TRUE(bad->ActiveSelf());
    arCamera->Capture().Update(camera, inside);
    EXPECT_TRUE(good->ActiveSelf());
    EXPECT_FALSE(bad->ActiveSelf());

    root->SetActive(false);
    arCamera->Capture().Update(camera, partlyOut);
    // ActiveSelf reads the object's own flag, which stays on although its parent is now off.
    EXPECT_TRUE(good->ActiveSelf()) << "a disabled indicator no longer listens";
}

TEST_F(ScanSceneUiTest, NarrationLanguageCodeFollowsTheCurrentLanguageIgnoringCase)
{
    for (const auto& [name, code] : std::vector<std::pair<std::string, std::string>> {
             { "VIETnamese", "VN" }, { "english", "EN" }, { "Français", "FR" } }) {
        // The stream is a temporary, closed at the end of the statement, so each file is complete
        // before the folder is loaded.
        std::ofstream(data.Path() / (code + ".json"))
            << R"({"language": ")" << name << R"(", "code": ")" << code << R"(", "phrases": {}})";
    }
    ASSERT_TRUE(LocalizationManager::Instance().LoadFolder(data.Path()));
    auto* app = GameObject::Create("Controller")->AddComponent<AppController>();
    // The narration code is not the language's own code: EN gives "us", and a language other than
    // Vietnamese and English, here French, gives an empty one.
    const std::pair<const char*, const char*> cases[] = { { "VN", "vn" }, { "EN", "us" }, { "FR", "" } };
    for (const auto& [language, narration] : cases) {
        ASSERT_TRUE(LocalizationManager::Instance().SetCurrentLanguage(language));
        EXPECT_EQ(app->CurrentLanguage(), narration) << language;
    }
}

} // namespace
} // namespace pagelift
