/*
 * Checks that Euler angles set on a Transform read back as the same rotation, and that a child's
 * world position follows its parent's position and scale.
 */
#include "engine/core/GameObject.h"
#include "tests/engine/core/EngineFixture.h"

#include <glm/gtc/epsilon.hpp>

namespace pagelift::test {

using TransformTest = EngineTest;

TEST_F(TransformTest, EulerAnglesRoundTripAndChildFollowsParent)
{
    const glm::vec3 cases[] = { { 0, 0, 0 }, { 30, 0, 0 }, { 0, 45, 0 }, { 0, 0, 60 }, { 10, 200, 350 }, { 80, 120, 5 } };
    GameObject* object = GameObject::Create("o");
    for (const glm::vec3& angles : cases) {
        object->GetTransform().SetLocalEulerAngles(angles);
        glm::vec3 back = object->GetTransform().LocalEulerAngles();
        object->GetTransform().SetLocalEulerAngles(back);
        glm::quat again = object->GetTransform().LocalRotation();
        object->GetTransform().SetLocalEulerAngles(angles);
        // A quaternion and its negation are the same rotation, so the absolute dot product is
        // compared with 1. Comparing angles would be too strict, as several triples can describe
        // one rotation.
        EXPECT_NEAR(std::abs(glm::dot(again, object->GetTransform().LocalRotation())), 1.0f, 1e-4f)
            << angles.x << "," << angles.y << "," << angles.z;
    }

    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    parent->GetTransform().SetLocalPosition({ 1, 2, 3 });
    parent->GetTransform().SetLocalScale({ 2, 2, 2 });
    child->GetTransform().SetLocalPosition({ 1, 0, 0 });
    // The parent's scale applies before its position: in x, 1 * 2 + 1 = 3.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child->GetTransform().WorldPosition(), glm::vec3(3, 2, 3), 1e-5f)));
}

} // namespace pagelift::test
