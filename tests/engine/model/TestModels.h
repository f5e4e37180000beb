/*
 * Builds model data in memory and raw container bytes for tests that read or write models. The
 * first helper returns a complete, consistent model whose nodes, mesh, skin and clips refer to
 * each other by index, so a change to one list usually means changing the indices in the others.
 * The second wraps any JSON text and buffer in a well-formed container without checking what the
 * JSON says, which leaves a test free to put wrong content inside a right frame.
 */
#pragma once

#include "engine/model/ModelData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pagelift::test {

// A small skinned model: root "dog" with a body mesh (a strip of two
// quads) bound to two bones, and the clips "idle" (bone 1 turns) and "move"
// (the root slides). Tests break copies of it to make bad files.
inline ModelData SkinnedStrip()
{
    ModelData data;
    data.name = "dog";
    data.nodes.resize(4);
    // After the name and pose come the parent, the children, and the mesh and skin indices, where
    // -1 means none. Parent and children state the same link twice and must agree: node 0 lists 1
    // and 2, and both name 0 as parent.
    data.nodes[0] = {"dog", {}, -1, {1, 2}, -1, -1};
    data.nodes[1] = {"body", {}, 0, {}, 0, 0};
    data.nodes[2] = {"bone0", {}, 0, {3}, -1, -1};
    data.nodes[3] = {"bone1", {}, 2, {}, -1, -1};
    data.nodes[3].pose.translation = {0.0f, 1.0f, 0.0f};
    data.roots = {0};

    ModelPrimitiveData strip;
    // Vertices are numbered row * 2 + col, so row 1 holds 2 and 3. The index list below relies on
    // this order.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            strip.positions.push_back({static_cast<float>(col), static_cast<float>(row), 0.0f});
            strip.normals.push_back({0.0f, 0.0f, 1.0f});
            strip.uvs.push_back({static_cast<float>(col), 1.0f - row / 2.0f});
            // Joint numbers point into the skin's joint list, not into the nodes. Only the top row
            // follows the second bone, so turning it bends the upper quad and leaves the lower one
            // still.
            std::uint16_t bone = row == 2 ? 1 : 0;
            strip.joints.push_back({bone, 0, 0, 0});
            strip.weights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
        }
    }
    // Four triangles wound counter-clockwise as seen from +z, which agrees with the normals.
    strip.indices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    strip.material = 0;
    data.meshes.push_back({"body", {strip}});
    data.materials.push_back({"paint", {1.0f, 0.5f, 0.25f, 1.0f}, 0, true, false});
    data.images.push_back({"page", "image/png", {0x89, 'P', 'N', 'G', 1, 2, 3}});

    ModelSkinData skin;
    skin.name = "skeleton";
    skin.joints = {2, 3};
    skin.inverseBindMatrices = {glm::mat4(1.0f), glm::mat4(1.0f)};
    // In glm the first index is the column, so this sets the translation. Moving down by 1 undoes
    // the offset of "bone1", and the mesh keeps its shape in the rest pose.
    skin.inverseBindMatrices[1][3] = {0.0f, -1.0f, 0.0f, 1.0f};
    data.skins.push_back(skin);

    AnimationClipData idle {"idle", 2.0f, {}};
    glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Rotation keys are stored x, y, z, w. The bone turns to 90 degrees at 1 s and is back at 2 s,
    // the length of the clip.
    idle.channels.push_back({3, AnimatedProperty::Rotation, Interpolation::Linear, {0.0f, 1.0f, 2.0f},
        {{0, 0, 0, 1}, {turned.x, turned.y, turned.z, turned.w}, {0, 0, 0, 1}}});
    AnimationClipData move {"move", 1.0f, {}};
    move.channels.push_back({0, AnimatedProperty::Translation, Interpolation::Linear, {0.0f, 1.0f}, {{0, 0, 0, 0}, {2, 0, 0, 0}}});
    // With step interpolation the scale stays 1 until 0.5 s and then jumps to 2.
    move.channels.push_back({0, AnimatedProperty::Scale, Interpolation::Step, {0.0f, 0.5f}, {{1, 1, 1, 0}, {2, 2, 2, 0}}});
    data.clips = {idle, move};
    return data;
}

// A binary glTF container around hand-written JSON and an optional buffer,
// for files our writer would never make.
inline std::vector<std::uint8_t> Glb(std::string json, std::vector<std::uint8_t> bin = {})
{
    // Chunks must be a multiple of 4 bytes long. JSON is padded with spaces so that it still
    // parses, and the buffer with zeros.
    while (json.size() % 4)
        json += ' ';
    while (bin.size() % 4)
        bin.push_back(0);
    std::vector<std::uint8_t> out {'g', 'l', 'T', 'F'};
    // Writes a number low byte first, whatever the byte order of the machine.
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The file header takes 12 bytes and each chunk header 8. For "{}" padded to 4 bytes and no
    // buffer the total is 24; a 3-byte buffer, padded to 4, adds 12 and makes 36.
    std::uint32_t total = 12 + 8 + static_cast<std::uint32_t>(json.size()) + (bin.empty() ? 0 : 8 + static_cast<std::uint32_t>(bin.size()));
    put(2);
    put(total);
    put(static_cast<std::uint32_t>(json.size()));
    put(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    if (!bin.empty()) {
        put(static_cast<std::uint32_t>(bin.size()));
        put(0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

} // namespace pagelift::test
