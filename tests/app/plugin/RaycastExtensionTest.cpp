/*
 * Casts rays from a camera, from a world point and from a turned object at boxes in a small scene,
 * and checks which box is hit and how far away. The fixture places the camera at z = 10, looking
 * towards the origin. Tests add boxes and run a frame before casting, so the casts see the placed
 * objects.
 */
#include "src/plugin/RaycastExtension.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/MeshRenderer.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace pagelift::plugin {
namespace {

// Only the eight corners of a unit cube are filled in, with no triangles. Each bit of i picks the
// sign on one axis: 5 is binary 101, which gives (0.5, -0.5, 0.5).
std::shared_ptr<Mesh> Cube()
{
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i)
        mesh->positions.push_back({ i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f });
    return mesh;
}

class RaycastExtensionTest : public ::testing::Test {
protected:
    RaycastExtensionTest()
    {
        camera = GameObject::Create("camera")->AddComponent<Camera>();
        camera->GetTransform().SetLocalPosition({ 0, 0, 10 });
        engine.RunFrame();
    }

    GameObject* Box(const char* name, glm::vec3 at, int layer = 0)
    {
        GameObject* object = GameObject::Create(name);
        object->GetTransform().SetLocalPosition(at);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = Cube();
        renderer->layer = layer;
        return object;
    }

    // The engine is built with the clock, so the clock is declared first and outlives it.
    ManualClock clock;
    Engine engine { clock };
    Camera* camera = nullptr;
    const glm::vec2 screen { 800, 600 };
};

TEST_F(RaycastExtensionTest, CameraRayHitsTheNearestBoxOnItsLayers)
{
    Box("far", { 0, 0, -5 });
    Box("near", { 0, 0, 0 });
    Box("hidden", { 0, 0, 5 }, 3);
    GameObject* scaled = Box("scaled", { 3, 0, 0 });
    scaled->GetTransform().SetLocalScale({ 2, 2, 2 });
    engine.RunFrame();

    pagelift::test::LogCapture log;
    // The mask has every bit but bit 3, so the box on layer 3 is passed through although it stands
    // closer to the camera. With the full mask below, that box is the one hit.
    EXPECT_EQ(RaycastExtension::CamRayCast(screen / 2.0f, *camera, ~0u & ~(1u << 3), screen)->Name(), "near");
    EXPECT_TRUE(log.Contains("Did Hit : near"));
    EXPECT_EQ(RaycastExtension::CamRayCast(screen / 2.0f, *camera, ~0u, screen)->Name(), "hidden");
    // The corner of the screen sends the ray past all the boxes, and a miss is a null object.
    EXPECT_EQ(RaycastExtension::CamRayCast({ 0, 0 }, *camera, ~0u, screen), nullptr);
    EXPECT_TRUE(log.Contains("Did not Hit"));

    // A point right of the centre on screen lies towards +x in the world.
    const auto hit = RaycastExtension::Cast({ 3, 0, 10 }, { 0, 0, -1 }, 100, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, scaled);
    // Scale 2 puts the front face at z = 1, and 10 - 1 = 9. A ray of length 8.5 ends at z = 1.5,
    // short of it.
    EXPECT_NEAR(hit->distance, 9, 1e-4); // the box is 2 wide after scaling
    EXPECT_FALSE(RaycastExtension::Cast({ 3, 0, 10 }, { 0, 0, -1 }, 8.5f, ~0u)) << "beyond the length";
}

TEST_F(RaycastExtensionTest, TransformRayFollowsTheObjectsTurn)
{
    Box("target", { 0, 0, -20 });
    GameObject* eye = GameObject::Create("eye");
    eye->GetTransform().SetLocalEulerAngles({ 0, 90, 0 }); // forward (0,0,-1) now points along -x
    engine.RunFrame();
    EXPECT_EQ(RaycastExtension::TransformRaycast(*eye, { 0, 0, -1 }, ~0u), nullptr);
    EXPECT_EQ(RaycastExtension::TransformRaycast(*eye, { -1, 0, 0 }, ~0u), nullptr) << "local -x is world +z now";
    // A quarter turn about y takes local +x to world -z, where the target stands. The direction is
    // thus read in the object's own axes.
    EXPECT_EQ(RaycastExtension::TransformRaycast(*eye, { 1, 0, 0 }, ~0u)->Name(), "target");
}

} // namespace
} // namespace pagelift::plugin
