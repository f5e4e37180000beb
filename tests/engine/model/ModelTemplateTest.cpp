/*
 * Builds clones from a model template and checks what they inherit, what they share and how their
 * animators run. A manual clock drives the engine, so a test decides exactly how much time each
 * frame sees. The controller tests go from JSON text to states, including the defaults for fields
 * left out.
 */
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/model/ModelAnimator.h"
#include "engine/model/ModelTemplate.h"

#include "tests/support/LogCapture.h"
#include "tests/engine/model/TestModels.h"

#include <gtest/gtest.h>

namespace pagelift {
namespace {

AnimatorControllerPtr Controller()
{
    auto controller = std::make_shared<AnimatorController>();
    controller->defaultState = "idle";
    // Each state gives its name, clip, whether it loops, and its speed. "idle" loops at normal
    // speed; "move" plays once at double speed.
    controller->states = {{"idle", "idle", true, 1.0f}, {"move", "move", false, 2.0f}};
    return controller;
}

class ModelTemplateTest : public ::testing::Test {
protected:
    void Step(double dt)
    {
        // The clock moves first, so that the frame run next sees the elapsed time.
        clock.Advance(dt);
        engine.RunFrame();
    }

    // Members are built in this order and destroyed in reverse: the engine refers to the clock, so
    // the clock has to come first and outlive it.
    ManualClock clock;
    Engine engine {clock};
    ModelTemplatePtr dog = ModelTemplate::Create(test::SkinnedStrip());
};

TEST_F(ModelTemplateTest, ClonesCarryTheTemplatesSettingsAndShareItsMeshes)
{
    auto unlit = std::make_shared<Material>();
    // The settings go on the template before Instantiate, which carries them over to each clone.
    dog->localEulerAngles = {0.0f, -90.0f, 0.0f};
    dog->localScale = glm::vec3(2.0f);
    dog->active = false;
    dog->SetSharedMaterial(unlit);

    GameObject* first = dog->Instantiate();
    GameObject* second = dog->Instantiate();
    EXPECT_EQ(first->Name(), "dog");
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->GetTransform().LocalScale(), glm::vec3(2.0f));
    // Turning (1, 0, 0) by -90 degrees about Y gives z = -sin(-90) = 1, which fixes the direction
    // of the turn as well as its size.
    glm::vec3 turnedX = first->GetTransform().LocalRotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(glm::distance(turnedX, glm::vec3(0, 0, 1)), 0.0f, 1e-5f) << "-90 degrees about Y";
    ASSERT_NE(first->FindDescendant("bone1"), nullptr);
    EXPECT_EQ(first->FindDescendant("bone1")->Parent()->Name(), "bone0");
    // The animator is there even though this template has no controller.
    EXPECT_NE(first->GetComponent<ModelAnimator>(), nullptr);

    auto* a = first->FindDescendant("body")->GetComponent<MeshRenderer>();
    auto* b = second->FindDescendant("body")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(a && b);
    // The same mesh object and not an equal copy, so clones do not multiply vertex data.
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_TRUE(a->mesh->IsSkinned());
    EXPECT_EQ(a->SharedMaterial(), unlit);

    // A renderer's own material instance changes that clone only.
    auto live = std::make_shared<Texture>(4, 4);
    // Material() gives this renderer a material of its own to change, while SharedMaterial() on
    // the other clone still leads to the common one. The three checks below show that the texture
    // reached only the first.
    a->Material()->SetMainTexture(live);
    EXPECT_EQ(a->Material()->GetTexture("_MainTex"), live);
    EXPECT_EQ(b->SharedMaterial()->GetMainTexture(), nullptr);
    EXPECT_EQ(unlit->GetMainTexture(), nullptr);
}

TEST_F(ModelTemplateTest, WithoutASharedMaterialRenderersGetTheModelsOwn)
{
    auto* renderer = dog->Instantiate()->FindDescendant("body")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer->SharedMaterial());
    EXPECT_EQ(renderer->SharedMaterial()->colour, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
    // The strip's material is double-sided, which turns culling off.
    EXPECT_EQ(renderer->SharedMaterial()->cull, CullMode::None);
    // A picture that cannot be decoded costs the material its texture but does not stop the model
    // from being created.
    EXPECT_EQ(renderer->SharedMaterial()->GetMainTexture(), nullptr) << "the test picture is not a real PNG";
}

TEST_F(ModelTemplateTest, AnimatorPlaysStatesAndBendsTheSkin)
{
    dog->controller = Controller();
    GameObject* clone = dog->Instantiate();
    auto* animator = clone->GetComponent<ModelAnimator>();
    auto* renderer = clone->FindDescendant("body")->GetComponent<MeshRenderer>();
    GameObject* bone1 = clone->FindDescendant("bone1");
    // The default state starts by itself, without a call to Play.
    EXPECT_EQ(animator->CurrentState(), "idle");

    Step(0.5);
    EXPECT_NEAR(glm::degrees(glm::angle(bone1->GetTransform().LocalRotation())), 45.0f, 1e-3f);
    // The top vertex row follows bone 1, which turns about its own origin (0, 1).
    ASSERT_EQ(renderer->jointMatrices.size(), 2u);
    // Relative to the bone's origin the vertex (0, 2) is (0, 1). Turned by 45 degrees it becomes
    // (-0.707, 0.707), and adding the origin back gives about (-0.707, 1.707).
    glm::vec4 top = renderer->jointMatrices[1] * glm::vec4(0.0f, 2.0f, 0.0f, 1.0f);
    EXPECT_NEAR(top.x, -std::sin(glm::radians(45.0f)), 1e-4f);
    EXPECT_NEAR(top.y, 1.0f + std::cos(glm::radians(45.0f)), 1e-4f);
    // Bone 0 has not turned, so its matrix must leave a vertex of the bottom row where it was.
    glm::vec4 bottom = renderer->jointMatrices[0] * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(glm::distance(glm::vec3(bottom), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);

    Step(2.0); // loops: 2.5 s into a 2 s clip is 0.5 s
    EXPECT_NEAR(animator->StateTime(), 0.5f, 1e-4f);

    // "move" runs at double speed and does not loop.
    ASSERT_TRUE(animator->Play("move"));
    Step(0.25);
    // 0.25 s at double speed is 0.5 s into the clip, halfway from 0 to 2. The clip moves the node
    // named "dog" below the clone, not the clone object itself.
    EXPECT_NEAR(clone->FindDescendant("dog")->GetTransform().LocalPosition().x, 1.0f, 1e-4f);
    EXPECT_FALSE(animator->IsFinished());
    // Now 2.5 s of clip time have passed in a clip one second long, so the state is finished and
    // the pose stays at the last key, x = 2.
    Step(1.0);
    EXPECT_TRUE(animator->IsFinished());
    EXPECT_NEAR(clone->FindDescendant("dog")->GetTransform().LocalPosition().x, 2.0f, 1e-4f);

    test::LogCapture log;
    EXPECT_FALSE(animator->Play("run"));
    EXPECT_TRUE(log.Contains("no state or clip \"run\""));
    // A refused Play must leave the current state as it was.
    EXPECT_EQ(animator->CurrentState(), "move");

    // Shown again (a page found again): back to the default state.
    clone->SetActive(false);
    clone->SetActive(true);
    EXPECT_EQ(animator->CurrentState(), "idle");
    // The time goes back to zero as well, so the clone starts afresh and does not resume the
    // finished "move".
    EXPECT_EQ(animator->StateTime(), 0.0f);
}

TEST_F(ModelTemplateTest, ControllersReadFromJson)
{
    // Writes the controller out and parses it again, so ToJson and Parse have to agree on the
    // format.
    std::string good = Controller()->ToJson();
    // The span only views the string's bytes, so the string must stay alive during the call.
    auto parsed = AnimatorController::Parse(std::span(reinterpret_cast<const std::uint8_t*>(good.data()), good.size()), "dog_animator");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->defaultState, "idle");
    ASSERT_EQ(parsed->states.size(), 2u);
    EXPECT_FALSE(parsed->states[1].loop);
    EXPECT_FLOAT_EQ(parsed->states[1].speed, 2.0f);

    // The cases fail at successive depths: text that is no JSON object, an empty state list, a
    // state without a clip, and a default that names no listed state.
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"states": []})", "no states"},
        {R"({"states": [{"name": "idle"}]})", "without a name or clip"},
        {R"({"defaultState": "run", "states": [{"name": "idle", "clip": "idle"}]})", "is not a state"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        std::string_view text = c.json;
        EXPECT_FALSE(AnimatorController::Parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "x")) << c.json;
        EXPECT_TRUE(log.Contains(c.reason)) << c.json;
    }
    // Only name and clip are given here. Looping defaults to on, and the state's name need not
    // match its clip.
    std::string_view minimal = R"({"states": [{"name": "walk", "clip": "move"}]})";
    auto walk = AnimatorController::Parse(std::span(reinterpret_cast<const std::uint8_t*>(minimal.data()), minimal.size()), "x");
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->defaultState, "walk") << "the first state is the default";
    EXPECT_TRUE(walk->states[0].loop);
}

} // namespace
} // namespace pagelift
