#include "engine/core/GameObject.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiDriver.h"
#include "src/content/BundleManager.h"
#include "src/scan/AppController.h"
#include "src/scan/CaptureCamera.h"
#include "src/shell/PanelMenu.h"
#include "tests/app/scan/JpegInspect.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"
#include "tools/visitorflow/VisitorFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pagelift::test {
namespace {

const std::filesystem::path Themes = PAGELIFT_SAMPLE_THEMES;

std::filesystem::path Page(const std::string& stem)
{
    return Themes / "animals" / "pages" / (stem + "_page_coloured.jpg");
}

// How far a captured page is from a page image, pixel by pixel at the
// capture's size (both have the page's proportions).
double DistanceToPage(const Bitmap& capture, const Bitmap& page)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < capture.Height(); y += 2) {
        for (int x = 0; x < capture.Width(); x += 2) {
            const Rgba8 a = capture.At(x, y);
            const Rgba8 b = page.At(x * page.Width() / capture.Width(), y * page.Height() / capture.Height());
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            count += 3;
        }
    }
    return sum / count;
}

// Where the command-line big screen keeps the n-th drawing it received.
std::filesystem::path Kept(const TempDir& folder, int n, std::string model)
{
    std::replace_if(model.begin(), model.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; }, '_');
    return folder.Path() / (std::to_string(n) + "-" + model + ".jpg");
}

// What the visitor must see at the end of a step: the scene and whether the
// loading panel covers it, the scenes revealed during the step, and the open
// dialogs (title, the start of the body, the buttons as shown).
struct Seen {
    std::string scene;
    bool covered;
    std::vector<std::string> revealed;
    std::vector<VisitorFlow::Dialog> dialogs;
};

// The first scene shows only until the configuration is read, and the
// server can answer before that scene's first frame is drawn (the request
// goes out as the scene starts): whether the visitor saw it is timing, so a
// start that went straight on counts as having shown it.
std::vector<std::string> WithFirstScene(std::vector<std::string> revealed, const std::vector<std::string>& expected)
{
    const bool startsThere = !expected.empty() && expected.front() == "Preload";
    if (startsThere && (revealed.empty() || revealed.front() != "Preload"))
        revealed.insert(revealed.begin(), "Preload");
    return revealed;
}

void ExpectSeen(const VisitorFlow::Step& step, const Seen& seen)
{
    std::string shown;
    for (const auto& dialog : step.dialogs)
        shown += " [" + dialog.title + ": " + dialog.body + "]";
    SCOPED_TRACE(step.name + ", dialogs:" + shown);
    EXPECT_EQ(step.failure, "");
    EXPECT_EQ(step.scene, seen.scene);
    EXPECT_EQ(step.loadingPanel, seen.covered);
    EXPECT_EQ(WithFirstScene(step.revealed, seen.revealed), seen.revealed);
    ASSERT_EQ(step.dialogs.size(), seen.dialogs.size());
    for (std::size_t i = 0; i < seen.dialogs.size(); ++i) {
        EXPECT_EQ(step.dialogs[i].title, seen.dialogs[i].title);
        EXPECT_TRUE(step.dialogs[i].body.starts_with(seen.dialogs[i].body)) << step.dialogs[i].body;
        EXPECT_EQ(step.dialogs[i].buttons, seen.dialogs[i].buttons);
    }
}

// The flow of the demo: the first start and login, the download, the menu,
// the sea turtle's coloured page scanned and sent, a sample sent from the
// Model scene, the operator's disable and enable, and a restart; against the
// devserver serving the sample themes and the command-line big screen, which
// keeps what it receives.
TEST(VisitorFlowTest, AVisitorsPageAndASampleReachTheBigScreenAndTheDeviceStartsAgainLoggedIn)
{
    DevServer server(DevServer::Options { Themes });
    TempDir app;
    TempDir received;
    auto bigScreen = server.StartBigScreen({ "--delay", "50", "--time", "0", "--save", received.Path().string() });
    NullRenderer renderer;
    VisitorFlow flow({ server.BaseUrl(), server.DemoCode(), app.Path() / "app", Page("sea_turtle"), "sea turtle",
                         DevServer::SourceDir() / "bin" / "admin.js", server.DataDir(), {} },
        renderer, nullptr);

    // In English, as the visitor reads them.
    const std::string success = "Model sent.";
    const std::string sending = "Sending... \n Please wait…";
    const std::map<std::string, Seen> expected {
        { "start", { "Login", false, { "Preload", "Login" }, {} } },
        { "login", { "Menu", true, {}, { { "Notice", "The app requires updates to run the theme. Filesize: ", { "(No)", "(Yes)" } } } } },
        { "download", { "Menu", true, {}, { { "", "Downloading models... \n ", {} } } } },
        { "instructions", { "SelectTheme", false, { "SelectTheme" }, {} } },
        { "menu", { "Menu", false, { "Menu" }, {} } },
        { "scan", { "Main", false, { "Main" }, {} } },
        { "found", { "Main", false, {}, {} } },
        { "sending", { "Main", false, {}, { { "", sending, {} } } } },
        { "success", { "Main", false, {}, { { "Notice", success, { "(Success)" } } } } },
        { "models", { "Model", false, { "Model" }, {} } },
        { "sample-sent", { "Model", false, {}, { { "Notice", success, { "(Close)" } } } } },
        { "disabled", { "Model", false, {}, { { "Warning", "Your device has been disabled", { "Close", "Logout" } } } } },
        { "enabled", { "Model", false, {}, {} } },
        { "restart", { "Menu", false, { "Preload", "Menu" }, {} } },
    };

    std::vector<std::string> done;
    std::vector<Bitmap> samples;  // those of the model whose sample was sent
    const auto steps = flow.Run([&](const VisitorFlow::Step& step) {
        done.push_back(step.name);
        if (const auto seen = expected.find(step.name); seen != expected.end())
            ExpectSeen(step, seen->second);
        if (!step.failure.empty())
            return;
        // What the step's own pictures show, while the app still runs.
        if (step.name == "menu" || step.name == "restart") {
            const PanelMenu* menu = UiDriver::Find("PanelMenu")->GetComponent<PanelMenu>();
            EXPECT_EQ(menu->backgroundMenu->sprite->name, "backgroundmenu") << step.name << ": the menu wears the theme";
        }
        if (step.name == "sample-sent") {
            for (const ModelSample& offered : *BundleManager::DictionaryModelSamples->Find(flow.SentSample()->model))
                samples.push_back(offered.SampleTexture->Pixels());
        }
        if (step.name == "found") {
            GameObject& turtle = *AppController::Instance()->GOModels.at("sea turtle");
            const TexturePtr& capture = AppController::Instance()->RenderCamera->TargetTexture();
            MeshRenderer* renderer = turtle.GetComponentInChildren<MeshRenderer>();
            ASSERT_TRUE(renderer);
            EXPECT_EQ(renderer->Material()->GetMainTexture(), capture) << "the live page on the model";
            EXPECT_LT(DistanceToPage(capture->Pixels(), *ImageCodec::LoadFile(Page("sea_turtle"))), 25.0) << "and it shows the page";
        }
    });
    ASSERT_EQ(done.size(), expected.size()) << "stopped after " << done.back() << ": " << steps.back().failure;

    // The big screen got the scan, then the sample, each from the device, as
    // the app encoded them.
    const std::string scan = bigScreen->WaitForLine("big screen received");
    EXPECT_NE(scan.find("received sea turtle from Demo tablet "), std::string::npos) << scan;
    const auto scanFile = ImageCodec::LoadFile(Kept(received, 1, "sea turtle"));
    ASSERT_TRUE(scanFile && flow.SentCapture());
    EXPECT_EQ(scanFile->Width(), 512);
    EXPECT_EQ(scanFile->Height(), 362);
    EXPECT_LT(MeanChannelDifference(*scanFile, *flow.SentCapture()), 4.0) << "the frozen capture";
    // It is the sea turtle's page, upright: nearer to it than to the other pages.
    const double turtle = DistanceToPage(*scanFile, *ImageCodec::LoadFile(Page("sea_turtle")));
    EXPECT_LT(turtle, 25.0);
    for (const char* other : { "dog", "cat" })
        EXPECT_LT(turtle * 3, DistanceToPage(*scanFile, *ImageCodec::LoadFile(Page(other)))) << other;

    ASSERT_TRUE(flow.SentSample());
    const std::string sample = bigScreen->WaitForLine("big screen received");
    EXPECT_NE(sample.find("received " + flow.SentSample()->model + " from Demo tablet "), std::string::npos) << sample;
    const auto sampleFile = ImageCodec::LoadFile(Kept(received, 2, flow.SentSample()->model));
    ASSERT_TRUE(sampleFile);
    // The sample chosen, not another of its model's (they differ in colour only).
    ASSERT_GT(samples.size(), flow.SentSample()->index);
    const double chosen = MeanChannelDifference(*sampleFile, samples[flow.SentSample()->index]);
    EXPECT_LT(chosen, 6.0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i != flow.SentSample()->index) {
            EXPECT_LT(chosen * 2, MeanChannelDifference(*sampleFile, samples[i])) << "sample " << i;
        }
    }
}

} // namespace
} // namespace pagelift::test
