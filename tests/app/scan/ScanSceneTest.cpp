/*
 * Runs the opened scan scene against pages held before a synthetic camera and checks which model
 * is shown, what it is painted with and what is spoken. A page that is found activates its model,
 * is drawn into the render camera's capture texture and starts the narration; losing it hides the
 * model and stops the sound. Tests that need pages of their own open the scene first and then swap
 * the camera's source, as both are reached through live instances. Where tracking decides the
 * moment, they wait on a condition instead of counting frames.
 */
#include "engine/audio/AudioSource.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Window.h"
#include "engine/platform/Input.h"
#include "src/ui/AudioSpeaker.h"
#include "tests/app/scan/ScanSceneFixture.h"
#include "tests/support/LogCapture.h"

#include <glm/gtc/quaternion.hpp>

namespace pagelift::test {
namespace {

// A page held still at a place in the frame while `inView` says so.
SyntheticPage Held(RgbaBuffer image, float centreX, float width, std::function<bool(int)> inView)
{
    // The pose function keeps its own copy of inView, but a predicate that captured a test's flag
    // by reference still sees that flag change, so flipping it takes the page out of the frame or
    // brings it back.
    return { std::move(image), [=](int frame) -> std::optional<SyntheticPose> {
                // No pose means the page is absent from this frame, which is how a test loses a
                // page without changing the source.
                if (!inView(frame))
                    return std::nullopt;
                return SyntheticPose { 12.0f, 0.0f, 0.0f, width, centreX, 0.5f };
            } };
}

// Collects depth first, the object's own renderers before those of its children, at any depth. The
// pointers are borrowed and last only as long as the object.
std::vector<MeshRenderer*> RenderersOf(GameObject& object)
{
    std::vector<MeshRenderer*> found = object.GetComponents<MeshRenderer>();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const auto below = RenderersOf(*object.Child(i));
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// Looks up the model and then the clip name in the shared audio tables. A miss at either level
// gives null instead of failing.
AudioClipPtr Clip(const std::string& model, const std::string& name)
{
    const auto* clips = BundleManager::ListAudios.Find(model);
    const AudioClipPtr* clip = clips ? clips->Find(name) : nullptr;
    return clip ? *clip : nullptr;
}

// Goes through the current controller on each call, so the scan scene must be open before it is
// used.
const AudioSource& Speaker() { return *AppController::Instance()->AudioSpeaker->asAudioSpeaker; }

// Relies on the fixture's own camera, which already films the dog's page, so no source is swapped
// in. The cat has no page in view and must stay hidden.
TEST_F(ScanSceneTest, ThePageIsFoundAndItsModelShowsTheLiveCaptureAndSpeaks)
{
    OpenScanScene();
    EXPECT_EQ(App().GOModels.size(), 3u) << "a hidden copy of every model";
    ASSERT_TRUE(RunUntilShown("dog"));
    EXPECT_EQ(App().CurrentModel, "dog");
    EXPECT_FALSE(Model("cat")->ActiveSelf());
    EXPECT_EQ(Model("dog")->Parent()->Name(), "ModelsContainer");

    const TexturePtr& capture = App().RenderCamera->TargetTexture();
    // Gives the capture two frames to be drawn before its size and pixels are read.
    driver.Frames(2);
    EXPECT_EQ(capture->Width(), 512);
    EXPECT_EQ(capture->Height(), 362);
    const auto renderers = RenderersOf(*Model("dog"));
    // Without this check an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(renderers.empty());
    for (MeshRenderer* renderer : renderers)
        EXPECT_EQ(renderer->Material()->GetMainTexture(), capture) << "the live capture itself";
    // (256, 181) is the centre of the 512 by 362 capture. The check fails only when all three
    // channels exceed 240, that is when the centre is still nearly white.
    const Rgba8 middle = capture->Pixels().At(256, 181);
    EXPECT_FALSE(middle.r > 240 && middle.g > 240 && middle.b > 240) << "the page is drawn into the capture";
    // The revision is taken before one more frame, so a texture that was drawn once and then left
    // alone would fail the comparison.
    const auto revision = capture->Revision();
    driver.Frames(1);
    EXPECT_GT(capture->Revision(), revision) << "redrawn every frame while tracked";

    EXPECT_TRUE(Speaker().IsPlaying());
    EXPECT_EQ(Speaker().Clip(), Clip("dog", "us"));
}

// Drawn for real (GL ES, offscreen), the shown model carries the page's
// colours: the pixels that follow the capture texture are the model's, and
// with the live capture on them they are as colourful as the page.
TEST_F(ScanSceneTest, TheShownModelIsDrawnInThePagesColours)
{
    OpenScanScene();
    ASSERT_TRUE(RunUntilShown("dog"));
    driver.Frames(3);
    auto window = Window::Open({ "scan", 480, 270, true });
    ASSERT_TRUE(window);
    auto gles = GlesRenderer::Create();
    ASSERT_TRUE(gles);
    const Camera& camera = *UiDriver::Find("MainCamera")->GetComponent<Camera>();
    const auto draw = [&] {
        gles->BeginFrame(480, 270);
        gles->DrawCamera(camera.BuildPass(480, 270));
        gles->EndFrame();
        return gles->ReadScreen();
    };
    const Bitmap live = draw();
    const TexturePtr& capture = App().RenderCamera->TargetTexture();
    // Paints the capture magenta between two draws of the same scene. No app frame may run in
    // between: a tracked page is redrawn into the capture every frame and would replace the flat
    // colour.
    capture->SetPixels(Bitmap(capture->Width(), capture->Height(), Rgba8 { 255, 0, 255, 255 }));
    const Bitmap flat = draw();

    int modelPixels = 0, colourful = 0;
    for (int y = 0; y < live.Height(); ++y) {
        for (int x = 0; x < live.Width(); ++x) {
            const Rgba8 a = live.At(x, y), b = flat.At(x, y);
            // Pixels equal in both draws did not depend on the capture, so they belong to the
            // background or the interface and are left out.
            if (a == b)
                continue;
            ++modelPixels;
            // The spread between the strongest and weakest channel measures colour: a grey such as
            // (128, 128, 128) gives 0, while (200, 120, 90) gives 110 and counts.
            const int high = std::max({ a.r, a.g, a.b }), low = std::min({ a.r, a.g, a.b });
            colourful += high - low > 60 ? 1 : 0;
        }
    }
    // 480 * 270 / 50 is 2592, so at least 2593 pixels, about two percent of the view, must follow
    // the capture.
    EXPECT_GT(modelPixels, 480 * 270 / 50) << "the model covers part of the view";
    EXPECT_GT(colourful, modelPixels / 4) << "and shows the coloured page, not a blank";
}

TEST_F(ScanSceneTest, ALostPageHidesItsModelAndFoundAgainSpeaksFromTheStart)
{
    OpenScanScene();
    int frames = 0;
    bool inView = true;
    Film({ Held(PageImage("dog"), 0.5f, 0.6f, [&](int) { ++frames; return inView; }) });
    ASSERT_TRUE(RunUntilShown("dog"));
    ASSERT_TRUE(Speaker().IsPlaying());
    // From here the pose function returns nothing, and the wait lasts until the scene itself hides
    // the model.
    inView = false;
    ASSERT_TRUE(RunUntilShown("dog", false));
    EXPECT_EQ(App().CurrentModel, "");
    EXPECT_FALSE(Speaker().IsPlaying());
    EXPECT_EQ(Speaker().Clip(), nullptr) << "the narration's clip is taken off";
    inView = true;
    ASSERT_TRUE(RunUntilShown("dog"));
    EXPECT_EQ(App().CurrentModel, "dog");
    EXPECT_TRUE(Speaker().IsPlaying());
    EXPECT_EQ(Speaker().Clip(), Clip("dog", "us"));
}

// Losing one page clears the current model although the other stays visible. The dog is not
// promoted in its place, even after ten more frames; only finding a page sets the name again.
TEST_F(ScanSceneTest, TwoPagesThenOneLostLeavesNoCurrentModelUntilAPageIsFound)
{
    OpenScanScene();
    bool catInView = true;
    // The centres are 0.46 apart and each page is 0.42 wide, so the two do not overlap.
    Film({ Held(PageImage("dog"), 0.27f, 0.42f, [](int) { return true; }),
        Held(PageImage("cat"), 0.73f, 0.42f, [&](int) { return catInView; }) });
    ASSERT_TRUE(RunUntil([&] { return Model("dog")->ActiveSelf() && Model("cat")->ActiveSelf(); }));
    catInView = false;
    ASSERT_TRUE(RunUntilShown("cat", false));
    EXPECT_TRUE(Model("dog")->ActiveSelf()) << "the other page is still tracked";
    EXPECT_EQ(App().CurrentModel, "");
    driver.Frames(10);
    EXPECT_EQ(App().CurrentModel, "");
    catInView = true;
    ASSERT_TRUE(RunUntilShown("cat"));
    EXPECT_EQ(App().CurrentModel, "cat");
}

// The expected angles fit a turn of -0.1 degrees per unit of rightward plus upward movement. The
// first move gives 10 + 5 = 15 and so -1.5 degrees; the second gives -10 + 10 = 0 and leaves the
// angle alone.
TEST_F(ScanSceneTest, DraggingTurnsTheModelsAboutTheirVerticalAxis)
{
    OpenScanScene();
    GameObject& container = *App().modelsContainer;
    const auto yaw = [&] {
        const glm::quat rotation = container.GetTransform().LocalRotation();
        // A turn about the vertical axis alone stores the sine and cosine of half the angle in y
        // and w, so the arctangent is doubled. At -1.5 degrees it yields -0.75 before doubling.
        return glm::degrees(2.0f * std::atan2(rotation.y, rotation.w));
    };
    Input& input = Input::Instance();
    input.PushPointer({ PointerEvent::Type::Down, 0, { 900.0f, 500.0f } });
    driver.Frames(1);
    EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
    input.PushPointer({ PointerEvent::Type::Move, 0, { 910.0f, 495.0f } }); // 10 right, 5 up
    driver.Frames(1);
    EXPECT_NEAR(yaw(), -1.5f, 1e-3f);
    input.PushPointer({ PointerEvent::Type::Move, 0, { 900.0f, 485.0f } }); // 10 left, 10 up
    driver.Frames(1);
    EXPECT_NEAR(yaw(), -1.5f, 1e-3f) << "along that diagonal nothing turns";
    input.PushPointer({ PointerEvent::Type::Up, 0, { 900.0f, 485.0f } });
    // Moves 300 units after the release; if the drag were still active this would turn the models
    // by a further 30 degrees.
    input.PushPointer({ PointerEvent::Type::Move, 0, { 1200.0f, 485.0f } });
    driver.Frames(2);
    EXPECT_NEAR(yaw(), -1.5f, 1e-3f) << "released";
}

TEST_F(ScanSceneTest, APressWithNoPageTrackedDoesNothingAtAll)
{
    OpenScanScene();
    // Replaces the fixture's dog page with one that is never in view, and the frames that follow
    // let the scene settle without a page before the press.
    Film({ Held(PageImage("dog"), 0.5f, 0.6f, [](int) { return false; }) });
    driver.Frames(5);
    // Capturing starts just before the press, so messages from opening the scene are not counted.
    LogCapture log;
    ASSERT_TRUE(driver.Click("ButtonScan"));
    driver.Frames(5);
    EXPECT_TRUE(App().IsScanable());
    EXPECT_EQ(ModalManager::Count(), 0) << "no token check (it would fail here: no server) and no wait";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ScanSceneTest, AThemeWithoutItsTargetDatabaseSaysSoAndLeadsBackToTheMenu)
{
    // The fixture has already copied the database, so it is removed here before the scene loads.
    // OpenScanScene cannot be used, since it requires the loading panel to close, which must not
    // happen in this case.
    std::filesystem::remove(std::filesystem::path(ConfigScript::AssetPath()) / std::to_string(ThemeId) / "database.xml");
    BootWithoutServer();
    LoadingScene::Instance->LoadScene("Main");
    ASSERT_TRUE(RunUntil([] { return NewestDialog() != nullptr; }));
    const GenericModal& dialog = *NewestDialog();
    EXPECT_EQ(TextOf(dialog.m_Title), "Error");
    EXPECT_EQ(TextOf(dialog.m_Body), LocalizationManager::Localize("The pages of this theme cannot be recognised."));
    const auto buttons = ShownButtons(dialog);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].caption, "Back to menu");
    EXPECT_TRUE(LoadingScene::Instance->PanelShown()) << "the scene never became ready";
    ASSERT_TRUE(driver.Click(buttons[0].name));
    EXPECT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Menu"; }));
}

} // namespace
} // namespace pagelift::test
