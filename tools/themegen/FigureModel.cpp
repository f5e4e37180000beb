/*
 * Builds the skinned, animated model of a figure from its page drawing. BuildFigureModel makes
 * nodes and skin from the bones, has AddPart cut each outline into triangles through PieceWriter,
 * then adds the sampled clips. ModelPoint and PageUv start from the same page point, which keeps
 * the painted page lined up with the geometry. The bone index links it all: it is the joint number
 * in the vertices and, plus two, the node number in the hierarchy and the clips.
 */
#include "tools/themegen/FigureModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <numbers>

namespace pagelift::themegen {

namespace {

// Model space: the page's plane is the model's YZ plane with the painted
// side facing +X; y is height above the figure's feet and the page's
// rightwards runs along -Z. Turned by -90 degrees about Y, as the app
// places its models, the painted side faces the viewer.
glm::vec3 ModelPoint(const Figure& figure, glm::vec2 page, float depth)
{
    // The first bone's pivot becomes z = 0, so the figure needs at least one bone. With ground at
    // 0.86, a page point at y 0.36 ends up 0.5 above the feet.
    float centre = figure.bones.front().pivot.x;
    return {depth, figure.ground - page.y, -(page.x - centre)};
}

glm::vec2 PageUv(glm::vec2 page)
{
    return {page.x / PageAspect, page.y};
}

// Gives each triangle three vertices of its own, since cap and rim meet at the same points with
// different normals.
class PieceWriter {
public:
    explicit PieceWriter(ModelPrimitiveData& out) : out_(out) { }

    void Triangle(const glm::vec3 (&p)[3], const glm::vec2 (&uv)[3], glm::vec3 normal, int bone)
    {
        auto base = static_cast<std::uint32_t>(out_.positions.size());
        for (int i = 0; i < 3; ++i) {
            out_.positions.push_back(p[i]);
            out_.uvs.push_back(uv[i]);
            out_.normals.push_back(normal);
            // Joint numbers index the skin's joint list, which BuildFigureModel fills in bone
            // order, so the bone index fits as it stands. Full weight on one joint makes the part
            // move rigidly.
            out_.joints.push_back({static_cast<std::uint16_t>(bone), 0, 0, 0});
            out_.weights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
        }
        // Wound counter-clockwise as seen from the side the normal points to.
        bool facing = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), normal) >= 0.0f;
        out_.indices.insert(out_.indices.end(), {base, facing ? base + 1 : base + 2, facing ? base + 2 : base + 1});
    }

private:
    ModelPrimitiveData& out_;
};

// Each outline edge yields four triangles, one on the front, one on the back and two for the rim,
// so 40 corners make 160. The caps fan out from the mean of the corners; the outline has to be
// star-shaped as seen from that point or triangles would overlap.
void AddPart(const Figure& figure, const Part& part, ModelPrimitiveData& out)
{
    PieceWriter writer(out);
    glm::vec2 centre(0.0f);
    for (glm::vec2 p : part.outline)
        centre += p;
    centre /= static_cast<float>(part.outline.size());
    float front = part.depth + part.thickness / 2, back = part.depth - part.thickness / 2;
    std::size_t n = part.outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec2 a = part.outline[i], b = part.outline[(i + 1) % n];
        for (float depth : {front, back}) {
            glm::vec3 p[3] = {ModelPoint(figure, centre, depth), ModelPoint(figure, a, depth), ModelPoint(figure, b, depth)};
            glm::vec2 uv[3] = {PageUv(centre), PageUv(a), PageUv(b)};
            writer.Triangle(p, uv, {depth == front ? 1.0f : -1.0f, 0.0f, 0.0f}, part.bone);
        }
        // The rim takes the colour of the page along the outline.
        glm::vec3 a0 = ModelPoint(figure, a, front), b0 = ModelPoint(figure, b, front);
        glm::vec3 a1 = ModelPoint(figure, a, back), b1 = ModelPoint(figure, b, back);
        glm::vec3 mid = ModelPoint(figure, centre, part.depth);
        glm::vec3 outward = (a0 + b0) * 0.5f - mid;
        // The front corners lie half a thickness ahead of mid; dropping x keeps the normal in the
        // page plane.
        outward.x = 0.0f;
        glm::vec3 normal = glm::length(outward) > 0 ? glm::normalize(outward) : glm::vec3(0, 1, 0);
        writer.Triangle({a0, b0, b1}, {PageUv(a), PageUv(b), PageUv(b)}, normal, part.bone);
        writer.Triangle({a0, b1, a1}, {PageUv(a), PageUv(b), PageUv(a)}, normal, part.bone);
    }
}

glm::vec4 AsValue(const glm::quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// One bone's swing over a clip, sampled at even keys.
AnimationChannelData Swing(int node, float degrees, float phase, float duration)
{
    // The sine covers one whole turn from key 0 to key 16, so both ends hold the same angle and
    // the clip loops without a jump. With 20 degrees and a phase of 0.25 it starts at 20, passes 0
    // at key 4 and reaches -20 at key 8.
    AnimationChannelData channel {node, AnimatedProperty::Rotation, Interpolation::Linear, {}, {}};
    constexpr int Keys = 17;
    for (int k = 0; k < Keys; ++k) {
        float t = duration * static_cast<float>(k) / (Keys - 1);
        float angle = degrees * std::sin(2.0f * std::numbers::pi_v<float> * (t / duration + phase));
        channel.times.push_back(t);
        channel.values.push_back(AsValue(glm::angleAxis(glm::radians(angle), glm::vec3(1, 0, 0))));
    }
    return channel;
}

// The absolute sine gives two hops per clip, at full height on keys 4 and 12. Each key holds the
// whole translation, so the rest position is added to the lift.
AnimationChannelData Bounce(int node, glm::vec3 rest, float height, float duration)
{
    AnimationChannelData channel {node, AnimatedProperty::Translation, Interpolation::Linear, {}, {}};
    constexpr int Keys = 17;
    for (int k = 0; k < Keys; ++k) {
        float t = duration * static_cast<float>(k) / (Keys - 1);
        float lift = height * std::abs(std::sin(2.0f * std::numbers::pi_v<float> * t / duration));
        channel.times.push_back(t);
        channel.values.push_back(glm::vec4(rest + glm::vec3(0, lift, 0), 0.0f));
    }
    return channel;
}

// Swells the bone by 1.5 percent at key 2 and shrinks it as much at key 6; x stays 1 to keep the
// thickness.
AnimationChannelData Breath(int node, float duration)
{
    AnimationChannelData channel {node, AnimatedProperty::Scale, Interpolation::Linear, {}, {}};
    constexpr int Keys = 9;
    for (int k = 0; k < Keys; ++k) {
        float t = duration * static_cast<float>(k) / (Keys - 1);
        float s = 1.0f + 0.015f * std::sin(2.0f * std::numbers::pi_v<float> * t / duration);
        channel.times.push_back(t);
        channel.values.push_back({1.0f, s, s, 0.0f});
    }
    return channel;
}

} // namespace

ModelData BuildFigureModel(const Figure& figure)
{
    ModelData data;
    data.name = figure.name;
    // Node 0 holds the model, node 1 the skinned mesh, then one node per bone.
    constexpr int FirstBone = 2;
    data.nodes.push_back({figure.name, {}, -1, {1}, -1, -1});
    data.nodes.push_back({"mesh", {}, 0, {}, 0, 0});
    data.roots = {0};
    ModelSkinData skin {"skeleton", {}, {}};
    for (std::size_t b = 0; b < figure.bones.size(); ++b) {
        const Bone& bone = figure.bones[b];
        glm::vec3 at = ModelPoint(figure, bone.pivot, 0.0f);
        glm::vec3 parentAt = bone.parent < 0 ? glm::vec3(0.0f) : ModelPoint(figure, figure.bones[static_cast<std::size_t>(bone.parent)].pivot, 0.0f);
        int parentNode = bone.parent < 0 ? 0 : FirstBone + bone.parent;
        int node = FirstBone + static_cast<int>(b);
        ModelNodeData out {bone.name, {}, parentNode, {}, -1, -1};
        // Bones have no rest rotation or scale, so the offset from the parent's pivot is the whole
        // local pose, and moving by -at is the full inverse bind.
        out.pose.translation = at - parentAt;
        data.nodes.push_back(out);
        // The parent's node must already exist here, so a parent has to come before its children
        // in figure.bones.
        data.nodes[static_cast<std::size_t>(parentNode)].children.push_back(node);
        skin.joints.push_back(node);
        skin.inverseBindMatrices.push_back(glm::translate(glm::mat4(1.0f), -at));
    }
    data.skins.push_back(skin);

    ModelPrimitiveData primitive;
    for (const Part& part : figure.parts)
        AddPart(figure, part, primitive);
    primitive.material = 0;
    data.meshes.push_back({figure.name, {std::move(primitive)}});
    data.materials.push_back({"page", glm::vec4(1.0f), -1, false, false});

    AnimationClipData idle {"idle", 2.0f, {}};
    AnimationClipData move {"move", 1.0f, {}};
    for (std::size_t b = 0; b < figure.bones.size(); ++b) {
        const Bone& bone = figure.bones[b];
        int node = FirstBone + static_cast<int>(b);
        if (bone.idleSwing != 0.0f)
            idle.channels.push_back(Swing(node, bone.idleSwing, bone.phase, idle.duration));
        if (bone.moveSwing != 0.0f)
            move.channels.push_back(Swing(node, bone.moveSwing, bone.phase, move.duration));
    }
    // The second bone breathes and the first one hops, so a figure needs at least two bones.
    // Bounce takes its rest translation from the node built above, so this has to follow the bone
    // loop.
    idle.channels.push_back(Breath(FirstBone + 1, idle.duration));
    move.channels.push_back(Bounce(FirstBone, data.nodes[FirstBone].pose.translation, figure.bounce, move.duration));
    data.clips = {idle, move};
    return data;
}

} // namespace pagelift::themegen
