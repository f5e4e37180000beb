/*
 * Sets up cameras and renderers in an Engine driven by a manual clock, and checks the CameraPass
 * that BuildPass returns rather than pixels. Renderers made through the fixture's Model share one
 * quad mesh and take a shared material, which lets the tests tell a renderer's own state from what
 * it shares. The background test covers the cropping arithmetic on its own, through BackgroundUv.
 */
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/MeshRenderer.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

class CameraTest : public ::testing::Test {
protected:
    MeshRenderer* Model(const std::string& name, const MaterialPtr& shared, int layer = 0)
    {
        auto* renderer = GameObject::Create(name)->AddComponent<MeshRenderer>();
        renderer->mesh = quad;
        renderer->SetSharedMaterial(shared);
        renderer->layer = layer;
        return renderer;
    }

    // Engine is built from the clock, so clock stays declared above it: members are constructed in
    // this order and destroyed in reverse.
    ManualClock clock;
    Engine engine {clock};
    MeshPtr quad = Mesh::Quad();
};

TEST_F(CameraTest, MaterialGivesEachRendererItsOwnCopyOfTheSharedOne)
{
    auto shared = std::make_shared<Material>();
    auto page = std::make_shared<Texture>(4, 4);
    shared->SetMainTexture(page);
    MeshRenderer* a = Model("A", shared);
    MeshRenderer* b = Model("B", shared);

    auto capture = std::make_shared<RenderTarget>(8, 8);
    // The first Material() call gives A its own copy, so the capture replaces the page for A
    // alone. Calling Material() on B would make a copy there too, hence SharedMaterial() below.
    a->Material()->SetTexture(Material::MainTexture, capture);
    EXPECT_EQ(a->Material()->GetMainTexture(), capture);
    EXPECT_EQ(a->Material(), a->Material()) << "made once, then kept";
    EXPECT_EQ(b->SharedMaterial()->GetMainTexture(), page) << "the other renderer is untouched";
    EXPECT_EQ(shared->GetMainTexture(), page);

    b->SetSharedMaterial(shared);
    b->Material()->colour = {1, 0, 0, 1};
    EXPECT_EQ(shared->colour, glm::vec4(1.0f));
}

TEST_F(CameraTest, PassHoldsTheLayersItSeesWithTheirTransformsAndPalettes)
{
    auto shared = std::make_shared<Material>();
    MeshRenderer* near = Model("Near", shared);
    near->GetTransform().SetLocalPosition({1, 2, 3});
    near->jointMatrices.assign(2, glm::mat4(2.0f));
    // Layer 3 is outside the mask 1u << 0 set below, and the next object is inactive, so one of
    // three renderers is left to draw.
    Model("Hidden", shared, 3);
    Model("Inactive", shared)->GetGameObject().SetActive(false);

    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->cullingMask = 1u << 0;
    camera->targetTexture = std::make_shared<RenderTarget>(200, 100);
    engine.RunFrame();
    CameraPass pass = camera->BuildPass(1920, 1080);

    ASSERT_EQ(pass.draws.size(), 1u);
    EXPECT_EQ(pass.draws[0].model[3], glm::vec4(1, 2, 3, 1));
    EXPECT_EQ(pass.draws[0].joints.size(), 2u);
    EXPECT_EQ(pass.target, camera->targetTexture.get());
    ASSERT_TRUE(pass.clearColour);
    // The target's aspect (2:1), not the screen's, shapes the projection.
    EXPECT_NEAR(pass.projection[1][1] / pass.projection[0][0], 2.0f, 1e-4);

    camera->clear = Camera::Clear::Nothing;
    camera->projection = Camera::Projection::Orthographic;
    camera->orthographicSize = 2;
    pass = camera->BuildPass(1920, 1080);
    EXPECT_FALSE(pass.clearColour);
    // orthographicSize is half the view's height: size 2 spans 4 units, and 2 / 4 gives the scale
    // of 0.5.
    EXPECT_NEAR(pass.projection[1][1], 0.5f, 1e-6);
}

TEST_F(CameraTest, BackgroundCoversTheViewAndCropsTheOverflow)
{
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->background = std::make_shared<Texture>(640, 480);
    // Expected uv is (u0, v0, u1, v1). Scaled to 1280 wide, the image is 960 high and 480 of that
    // shows: half, from 0.25 to 0.75. In a 480x480 view it is 640 wide and three quarters show,
    // from 0.125 to 0.875.
    const struct {
        int width, height;
        glm::vec4 uv;
    } cases[] = {
        {640, 480, {0, 0, 1, 1}},
        {1280, 480, {0, 0.25f, 1, 0.75f}},   // wide view: top and bottom cut
        {480, 480, {0.125f, 0, 0.875f, 1}},  // square view: sides cut
    };
    for (const auto& c : cases) {
        const glm::vec4 uv = camera->BackgroundUv(c.width, c.height);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(uv[i], c.uv[i], 1e-5) << c.width << "x" << c.height << " [" << i << "]";
    }
    camera->backgroundFit = Camera::BackgroundFit::Stretch;
    EXPECT_EQ(camera->BackgroundUv(1280, 480), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(camera->BuildPass(1280, 480).background, camera->background.get());
}

} // namespace
} // namespace pagelift
