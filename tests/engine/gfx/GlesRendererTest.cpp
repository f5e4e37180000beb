/*
 * Draws small frames into a 64x48 window through GlesRenderer and checks single pixels read back
 * from the screen or a render target. The tests follow one path: BeginFrame, then DrawCamera or
 * DrawOverlay with a pass or list built on the spot, EndFrame, then ReadScreen. Textures, meshes
 * and materials are handed over as plain pointers, so each test keeps their owners alive until
 * drawing ends. Pixel (0, 0) is the top-left corner.
 */
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Window.h"

#include "tests/support/LogCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace pagelift {
namespace {

constexpr Rgba8 Red {255, 0, 0, 255};
constexpr Rgba8 Green {0, 255, 0, 255};
constexpr Rgba8 Blue {0, 0, 255, 255};

class GlesRendererTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, where
    // reset() on an empty pointer does nothing.
    void SetUp() override
    {
        window = Window::Open({"gles test", 64, 48, true});
        ASSERT_TRUE(window);
        renderer = GlesRenderer::Create();
        ASSERT_TRUE(renderer);
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp, so the renderer never outlives the window it
        // draws to.
        renderer.reset();
        window.reset();
    }

    static void Quad(DrawList& list, float x0, float y0, float x1, float y1, Rgba8 colour, const Texture* texture = nullptr)
    {
        // Corners run clockwise from the top-left in pixels, with y downwards, and pair with uv
        // (0, 0) to (1, 1).
        const glm::vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        list.AddQuad(corners, {0, 0}, {1, 1}, colour, texture);
    }

    // A 2x2 texture: red and green on top, blue and white below.
    static std::shared_ptr<Texture> Checker()
    {
        Bitmap image(2, 2);
        image.Set(0, 0, Red);
        image.Set(1, 0, Green);
        image.Set(0, 1, Blue);
        image.Set(1, 1, {255, 255, 255, 255});
        auto texture = std::make_shared<Texture>(std::move(image));
        // Point filtering keeps each texel a flat block when enlarged; blending between texels
        // would spoil the exact colour comparisons.
        texture->SetFilter(FilterMode::Point);
        return texture;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GlesRenderer> renderer;
};

TEST_F(GlesRendererTest, DrawListLandsWherePixelCoordinatesSayAndClips)
{
    renderer->BeginFrame(64, 48);
    DrawList list;
    Quad(list, 0, 0, 32, 24, Red);
    list.PushClip({40, 0, 64, 10});
    // The quad covers x 32..64 and the full height, but only its overlap with the clip, x 40..64
    // and y 0..10, may show. The samples at (35, 5) and (50, 20) lie in the quad and outside the
    // clip, so they test the clip, not the quad's edges.
    Quad(list, 32, 0, 64, 48, Green);
    list.PopClip();
    renderer->DrawOverlay(list, nullptr);
    renderer->EndFrame();
    const Bitmap screen = renderer->ReadScreen();

    ASSERT_EQ(screen.Width(), 64);
    EXPECT_EQ(screen.At(2, 2), Red) << "top-left quad";
    EXPECT_EQ(screen.At(2, 40), (Rgba8 {0, 0, 0, 255})) << "below it, cleared";
    EXPECT_EQ(screen.At(50, 5), Green) << "inside the clip";
    EXPECT_EQ(screen.At(35, 5), (Rgba8 {0, 0, 0, 255})) << "left of the clip";
    EXPECT_EQ(screen.At(50, 20), (Rgba8 {0, 0, 0, 255})) << "below the clip";
}

TEST_F(GlesRendererTest, TexturesKeepTheirOrientationOnScreenAndInRenderTargets)
{
    auto checker = Checker();
    auto target = std::make_shared<RenderTarget>(8, 8);
    target->SetFilter(FilterMode::Point);
    renderer->BeginFrame(64, 48);

    // The target gets the checker through a camera background...
    CameraPass pass;
    pass.target = target.get();
    pass.clearColour = glm::vec4(0, 0, 0, 1);
    pass.background = checker.get();
    renderer->DrawCamera(pass);
    // The 2x2 checker fills the 8x8 target, so each texel covers 4x4 pixels: (6, 1) falls in the
    // top-right one, green.
    const Bitmap captured = renderer->ReadTarget(*target);
    EXPECT_EQ(captured.At(1, 1), Red);
    EXPECT_EQ(captured.At(6, 1), Green);
    EXPECT_EQ(captured.At(1, 6), Blue);
    EXPECT_EQ(target->Pixels().At(1, 6), Blue) << "read-back kept in the target";

    // ...and the target, sampled like any texture, reads the same way round.
    DrawList list;
    Quad(list, 0, 0, 16, 16, {255, 255, 255, 255}, target.get());
    renderer->DrawOverlay(list, nullptr);
    renderer->EndFrame();
    const Bitmap screen = renderer->ReadScreen();
    EXPECT_EQ(screen.At(2, 2), Red);
    EXPECT_EQ(screen.At(13, 2), Green);
    EXPECT_EQ(screen.At(2, 13), Blue);
}

// After a phone comes back with a new GL context the same frame draws the
// same, from the CPU copies the textures keep.
TEST_F(GlesRendererTest, AFrameDrawsTheSameAfterTheContextIsLost)
{
    auto checker = Checker();
    // Both calls draw the same texture object, so the second frame depends on its GL side being
    // rebuilt after ContextLost.
    const auto draw = [&] {
        renderer->BeginFrame(64, 48);
        DrawList list;
        Quad(list, 0, 0, 16, 16, {255, 255, 255, 255}, checker.get());
        renderer->DrawOverlay(list, nullptr);
        renderer->EndFrame();
        return renderer->ReadScreen();
    };
    const Bitmap before = draw();
    ASSERT_EQ(before.At(2, 2), Red);
    renderer->ContextLost();
    const Bitmap after = draw();
    EXPECT_EQ(after.At(2, 2), Red);
    EXPECT_EQ(after.At(13, 2), Green);
    EXPECT_EQ(after.At(2, 13), Blue);
}

TEST_F(GlesRendererTest, MeshesDrawWithTheirMaterialAndSkinningPalette)
{
    auto quad = Mesh::Quad(1.0f, 1.0f);
    auto material = std::make_shared<Material>();
    material->SetMainTexture(Checker());
    material->GetMainTexture()->SetFilter(FilterMode::Point);

    // Skinned copy: every vertex bound fully to joint 0, which moves it right.
    Mesh skinned = *quad;
    skinned.joints.assign(4, glm::u16vec4(0));
    skinned.weights.assign(4, glm::vec4(1, 0, 0, 0));
    skinned.MarkChanged();
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 0.0f));

    renderer->BeginFrame(64, 48);
    CameraPass pass;
    pass.clearColour = glm::vec4(0, 0, 0, 1);
    // Orthographic view four units wide, three high.
    pass.projection = glm::ortho(-2.0f, 2.0f, -1.5f, 1.5f, -1.0f, 1.0f);
    pass.draws.push_back({quad.get(), material.get(), glm::translate(glm::mat4(1.0f), glm::vec3(-1, 0, 0)), {}, -1});
    // The span only views shift, which therefore has to live until DrawCamera returns. The model
    // matrix is the identity, so any movement comes from the palette.
    pass.draws.push_back({&skinned, material.get(), glm::mat4(1.0f), std::span(&shift, 1), -1});
    renderer->DrawCamera(pass);
    renderer->EndFrame();
    const Bitmap screen = renderer->ReadScreen();

    // 16 pixels a unit: the plain quad spans x 8..24 and y 16..32, with the
    // texture's top-left texel at its top-left.
    EXPECT_EQ(screen.At(10, 18), Red);
    EXPECT_EQ(screen.At(10, 30), Blue);
    EXPECT_EQ(screen.At(22, 18), Green);
    // The skinned quad was moved from the centre to x 40..56.
    EXPECT_EQ(screen.At(42, 18), Red);
    // Without the palette the skinned quad would cover x 24..40, so black at x 32 shows that it
    // really moved.
    EXPECT_EQ(screen.At(32, 20), (Rgba8 {0, 0, 0, 255}));
}

TEST_F(GlesRendererTest, MeshNamingJointsPastThePaletteIsDrawnUnskinned)
{
    test::LogCapture log;
    auto material = std::make_shared<Material>();
    Mesh broken = *Mesh::Quad(1.0f, 1.0f);
    broken.name = "broken";
    // All the weight sits on the fourth influence, joint 500, while the palette below holds one
    // matrix, so only joint 0 is valid.
    broken.joints.assign(4, glm::u16vec4(0, 0, 0, 500));
    broken.weights.assign(4, glm::vec4(0, 0, 0, 1));
    broken.MarkChanged();
    // A hundred units is far outside the four-unit-wide view: if the palette were applied, the
    // quad would be gone from the centre pixel.
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f));

    renderer->BeginFrame(64, 48);
    CameraPass pass;
    pass.clearColour = glm::vec4(0, 0, 0, 1);
    pass.projection = glm::ortho(-2.0f, 2.0f, -1.5f, 1.5f, -1.0f, 1.0f);
    pass.draws.push_back({&broken, material.get(), glm::mat4(1.0f), std::span(&away, 1), -1});
    renderer->DrawCamera(pass);
    renderer->EndFrame();

    EXPECT_EQ(renderer->ReadScreen().At(32, 24), (Rgba8 {255, 255, 255, 255})) << "in place, white";
    EXPECT_TRUE(log.Contains("broken"));
}

} // namespace
} // namespace pagelift
