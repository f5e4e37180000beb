/*
 * Checks the binary glTF importer by round trip and by refusal, and checks how animation clips are
 * sampled. Most input starts from the SkinnedStrip model: written out and read back unchanged, it
 * must match the source; damaged in one place, it must be refused with a fitting log line.
 * Containers the writer would not produce are put together from hand-written JSON and a few bytes.
 */
#include "engine/model/GltfImporter.h"
#include "engine/model/GltfWriter.h"

#include "tests/support/LogCapture.h"
#include "tests/engine/model/TestModels.h"

#include <gtest/gtest.h>

#include <functional>

namespace pagelift {
namespace {

TEST(GltfImporterTest, ReadsBackWhatTheWriterWrote)
{
    ModelData source = test::SkinnedStrip();
    auto glb = GltfWriter::WriteGlb(source);
    EXPECT_EQ(glb, GltfWriter::WriteGlb(source)) << "the writer is reproducible";

    auto model = GltfImporter::ImportGlb(glb, "dog");
    ASSERT_TRUE(model);
    // The strip is a small tree: node 0 is the root with children 1 and 2, and node 3 hangs under
    // node 2. Node 1 carries the mesh and the skin, nodes 2 and 3 are its joints.
    ASSERT_EQ(model->nodes.size(), 4u);
    EXPECT_EQ(model->roots, std::vector<int> {0});
    EXPECT_EQ(model->nodes[0].children, (std::vector<int> {1, 2}));
    // glTF stores only child lists, so the importer has to work out the parent links from them.
    EXPECT_EQ(model->nodes[3].parent, 2);
    EXPECT_EQ(model->nodes[3].name, "bone1");
    EXPECT_EQ(model->nodes[3].pose.translation, glm::vec3(0, 1, 0));
    EXPECT_EQ(model->nodes[1].mesh, 0);
    EXPECT_EQ(model->nodes[1].skin, 0);

    ASSERT_EQ(model->meshes.size(), 1u);
    const auto& got = model->meshes[0].primitives.at(0);
    const auto& want = source.meshes[0].primitives[0];
    // Compared without tolerance: a round trip must not disturb the vertex data.
    EXPECT_EQ(got.positions, want.positions);
    EXPECT_EQ(got.normals, want.normals);
    EXPECT_EQ(got.uvs, want.uvs);
    EXPECT_EQ(got.joints, want.joints);
    EXPECT_EQ(got.weights, want.weights);
    EXPECT_EQ(got.indices, want.indices);
    EXPECT_EQ(got.material, 0);

    ASSERT_EQ(model->materials.size(), 1u);
    EXPECT_EQ(model->materials[0].baseColour, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_TRUE(model->materials[0].doubleSided);
    ASSERT_EQ(model->materials[0].image, 0);
    // The importer hands pictures on as the bytes it found, so even one that is not a valid PNG
    // survives the trip.
    EXPECT_EQ(model->images[0].encoded, source.images[0].encoded) << "pictures stay encoded";

    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0].joints, (std::vector<int> {2, 3}));
    EXPECT_EQ(model->skins[0].inverseBindMatrices[1], source.skins[0].inverseBindMatrices[1]);

    ASSERT_EQ(model->clips.size(), 2u);
    EXPECT_EQ(model->clips[0].name, "idle");
    EXPECT_FLOAT_EQ(model->clips[0].duration, 2.0f);
    EXPECT_EQ(model->FindClip("move")->channels.size(), 2u);
    // An unknown clip name gives null, so callers have to check before using the result.
    EXPECT_EQ(model->FindClip("run"), nullptr);
}

TEST(GltfImporterTest, SamplesChannelsBetweenAndBeyondKeys)
{
    ModelData model = test::SkinnedStrip();
    // Sample writes into a caller's array indexed by node, so it needs one pose for each node of
    // the model.
    std::vector<NodePose> poses(model.nodes.size());
    const AnimationClipData& move = *model.FindClip("move");

    // "move" slides node 0 along x from 0 to 2 within one second, so 0.25 s gives 0.5 and 0.75 s
    // gives 1.5. Its scale is a step channel and jumps from 1 to 2 with nothing in between.
    struct Case {
        float time;
        glm::vec3 translation;
        glm::vec3 scale;
    } cases[] = {
        {0.0f, {0, 0, 0}, {1, 1, 1}},
        {0.25f, {0.5f, 0, 0}, {1, 1, 1}},
        {0.75f, {1.5f, 0, 0}, {2, 2, 2}}, // step holds the later key once reached
        {5.0f, {2, 0, 0}, {2, 2, 2}},     // clamped to the end
    };
    for (const Case& c : cases) {
        // The same array is reused, so each sample has to overwrite what the one before left in
        // node 0.
        move.Sample(c.time, poses);
        EXPECT_NEAR(glm::distance(poses[0].translation, c.translation), 0.0f, 1e-5f) << c.time;
        // A stepped value is copied and not computed, so it can be compared exactly, unlike the
        // interpolated translation above.
        EXPECT_EQ(poses[0].scale, c.scale) << c.time;
    }

    model.FindClip("idle")->Sample(0.5f, poses);
    float angle = glm::degrees(glm::angle(poses[3].rotation));
    EXPECT_NEAR(angle, 45.0f, 1e-3f) << "rotations are slerped";
    EXPECT_EQ(poses[1].translation, glm::vec3(0.0f)) << "nodes the clip does not animate keep their pose";

    // In a cubic spline each key holds three values: in-tangent, point, out-tangent. Two keys
    // therefore need six entries, and the points are the second and the fifth, x = 0 and x = 4.
    // With zero tangents the blend at 0.5 is 3 * 0.25 - 2 * 0.125 = 0.5, which gives x = 2.
    AnimationClipData cubic {"cubic", 1.0f, {}};
    cubic.channels.push_back({0, AnimatedProperty::Translation, Interpolation::CubicSpline, {0.0f, 1.0f},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}}});
    cubic.Sample(0.5f, poses);
    EXPECT_NEAR(poses[0].translation.x, 2.0f, 1e-5f) << "flat tangents meet halfway";
    // At the last key the curve must land on the point itself, not on one of the tangents stored
    // beside it.
    cubic.Sample(1.0f, poses);
    EXPECT_NEAR(poses[0].translation.x, 4.0f, 1e-5f);
}

// Each case breaks one rule of a model that is otherwise sound. With four nodes, 42, 9 and 11 name
// none of them. The skin has two joints, so a vertex may refer to joint 0 or 1 but not 2. Node 1
// already belongs to node 0, so listing it under node 3 gives it two parents, and node 3 has a
// parent and so cannot be a root.
TEST(GltfImporterTest, RefusesModelsWithIndicesOutOfRange)
{
    struct Case {
        const char* label;
        std::function<void(ModelData&)> breakIt;
        const char* reason;
    } cases[] = {
        {"node mesh", [](ModelData& m) { m.nodes[1].mesh = 7; }, "mesh out of range"},
        {"node skin", [](ModelData& m) { m.nodes[1].skin = 3; }, "skin out of range"},
        {"child", [](ModelData& m) { m.nodes[3].children = {42}; }, "child out of range"},
        {"self child", [](ModelData& m) { m.nodes[3].children = {3}; }, "child out of range"},
        {"two parents", [](ModelData& m) { m.nodes[3].children = {1}; }, "two parents"},
        {"root with parent", [](ModelData& m) { m.roots = {0, 3}; }, "not a root"},
        {"vertex index", [](ModelData& m) { m.meshes[0].primitives[0].indices[4] = 6; }, "index out of range"},
        {"material", [](ModelData& m) { m.meshes[0].primitives[0].material = 2; }, "material out of range"},
        {"joint outside skin", [](ModelData& m) { m.meshes[0].primitives[0].joints[0].y = 2; }, "outside its skin"},
        {"skin joint", [](ModelData& m) { m.skins[0].joints[1] = 9; }, "joint out of range"},
        {"bind matrices", [](ModelData& m) { m.skins[0].inverseBindMatrices.pop_back(); }, "fewer inverse bind"},
        {"texture picture", [](ModelData& m) { m.images.clear(); }, "texture out of range"},
        {"channel node", [](ModelData& m) { m.clips[0].channels[0].node = 11; }, "target node out of range"},
        {"key order", [](ModelData& m) { m.clips[0].channels[0].times = {0.0f, 2.0f, 1.0f}; }, "not ascending"},
        {"key values", [](ModelData& m) { m.clips[1].channels[0].values.pop_back(); }, "does not match"},
        {"weights without count", [](ModelData& m) { m.meshes[0].primitives[0].weights.pop_back(); }, "count differs"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the damage does not add up.
        ModelData broken = test::SkinnedStrip();
        c.breakIt(broken);
        test::LogCapture log;
        // The writer passes the damage through unchecked, so the refusal has to come from the
        // importer.
        EXPECT_FALSE(GltfImporter::ImportGlb(GltfWriter::WriteGlb(broken), "dog")) << c.label;
        // The reason is checked as well, so a model refused on some other ground does not count as
        // a pass.
        EXPECT_TRUE(log.Contains(c.reason)) << c.label;
    }
}

TEST(GltfImporterTest, RefusesDamagedContainersHugeCountsAndOutsideFiles)
{
    const std::string asset = R"("asset":{"version":"2.0"})";
    // Twelve bytes hold exactly one position of three 4-byte floats, which makes anything beyond
    // one element an overrun.
    const std::string accessorOver12Bytes = R"("buffers":[{"byteLength":12}],"bufferViews":[{"buffer":0,"byteLength":12}],)";
    // Wraps one accessor in an otherwise complete file, so the accessor is the only thing that
    // differs between the cases using it.
    auto mesh = [&](const std::string& accessor) {
        return test::Glb("{" + asset + "," + accessorOver12Bytes + R"("accessors":[)" + accessor + R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}]})",
            std::vector<std::uint8_t>(12, 0));
    };
    auto good = GltfWriter::WriteGlb(test::SkinnedStrip());
    // Against the 12-byte view, a count of 2 needs 24 bytes, and an offset of 4 with one element
    // ends at 16. The VEC2 case would fit with its 8 bytes but is refused because positions need
    // three components. The view past the buffer ends at 8 + 12 = 20. A billion elements would
    // take 12 GB, so the count itself is held to a bound.
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a binary glTF"},
        {"json text", {'{', '}', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "not a binary glTF"},
        {"cut", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}, "cannot parse"},
        {"bad json", test::Glb("{\"asset\":"), "cannot parse"},
        {"huge count", mesh(R"({"bufferView":0,"componentType":5126,"count":1000000000,"type":"VEC3"})"), "over the bound"},
        {"count past view", mesh(R"({"bufferView":0,"componentType":5126,"count":2,"type":"VEC3"})"), "outside their buffer view"},
        {"offset past view", mesh(R"({"bufferView":0,"byteOffset":4,"componentType":5126,"count":1,"type":"VEC3"})"), "outside their buffer view"},
        {"wrong type", mesh(R"({"bufferView":0,"componentType":5126,"count":1,"type":"VEC2"})"), "wrong element type"},
        {"view past buffer", test::Glb("{" + asset + R"(,"buffers":[{"byteLength":12}],"bufferViews":[{"buffer":0,"byteOffset":8,"byteLength":12}],"accessors":[{"bufferView":0,"componentType":5126,"count":1,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                                    std::vector<std::uint8_t>(12, 0)), ""},
        {"picture past buffer", test::Glb("{" + asset + R"(,"buffers":[{"byteLength":12}],"bufferViews":[{"buffer":0,"byteOffset":4,"byteLength":100000}],"images":[{"bufferView":0,"mimeType":"image/png"}]})",
                                       std::vector<std::uint8_t>(12, 0)), "outside its buffer"},
        {"outside file", test::Glb("{" + asset + R"(,"buffers":[{"byteLength":12,"uri":"../../../etc/hostname"}]})"), "cannot parse"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(GltfImporter::ImportGlb(c.bytes, "m")) << c.label;
        EXPECT_TRUE(log.Contains(c.reason)) << c.label;
    }
}

} // namespace
} // namespace pagelift
