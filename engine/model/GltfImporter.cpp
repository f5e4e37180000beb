// Sections: tinygltf set-up (no file access, raw pictures); accessor reads
// with bounds checks; nodes; meshes; materials and pictures; skins;
// animations; the import itself.
#include "engine/model/GltfImporter.h"

#include "engine/core/Log.h"

#include <tiny_gltf.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace pagelift {

namespace {

constexpr const char* Tag = "GltfImporter";

// A failed check: the message says what is wrong, for the log line.
struct Refusal {
    // Text such as "node 3: mesh out of range". The readers throw it from any depth, and ImportGlb
    // catches it and puts the asset's name and "refused, " in front.
    std::string message;
};

// --- tinygltf set-up -------------------------------------------------------

bool NoFileExists(const std::string&, void*) { return false; }
std::string KeepPath(const std::string& path, void*) { return path; }
// Fails on purpose and appends its reason to tinygltf's error text, which ImportGlb logs when the
// parse fails.
bool NoFileRead(std::vector<unsigned char>*, std::string* error, const std::string& path, void*)
{
    if (error)
        *error += "external file \"" + path + "\" is not read";
    return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Keeps a picture's bytes as they are; the image codec decodes them later.
// For a picture in a buffer view, tinygltf hands over the view's range
// without checking it against its buffer, so those bytes are not touched
// here but copied later, after the range is checked.
bool KeepEncodedImage(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes, int size, void*)
{
    image->width = image->height = 0;
    // Returning true lets the parse go on without the bytes. The picture then still has its buffer
    // view index, from which ReadMaterials fetches them.
    if (image->bufferView >= 0 || size < 0)
        return true;
    // A picture from a data URI has no buffer view, and the decoded URI bytes passed in here may
    // not outlive the call, so they are copied now.
    image->image.assign(bytes, bytes + size);
    return true;
}

// --- accessors -------------------------------------------------------------

class Reader {
public:
    // Holds references only, so the model and the limits must outlive the reader. ImportGlb keeps
    // both alive for the whole read.
    Reader(const tinygltf::Model& model, const GltfLimits& limits)
        : model_(model), limits_(limits)
    {
    }

    const tinygltf::Model& Model() const { return model_; }
    const GltfLimits& Limits() const { return limits_; }

    // The accessor's elements as floats, `components` per element, with
    // normalised integers mapped to 0..1 (or -1..1).
    std::vector<float> Floats(int index, int components, std::size_t maxCount, const std::string& what) const
    {
        const tinygltf::Accessor& accessor = Accessor(index, what);
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components)
            throw Refusal {what + ": wrong element type"};
        // This comes before the allocation, so a huge count in a small file cannot ask for memory.
        // It also bounds the products worked out in Layout.
        if (accessor.count > maxCount)
            throw Refusal {what + ": " + std::to_string(accessor.count) + " elements, over the bound"};
        std::vector<float> out(accessor.count * static_cast<std::size_t>(components), 0.0f);
        if (accessor.bufferView < 0)
            return out; // no data means zeros
        // Layout has checked the whole range by now, so the loop can step through it without
        // testing each element. With three floats per element and no stride given, element 2
        // starts 24 bytes after base.
        auto [base, stride] = Layout(accessor, components, what);
        int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        for (std::size_t i = 0; i < accessor.count; ++i) {
            for (int c = 0; c < components; ++c)
                out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = Component(base + i * stride + static_cast<std::size_t>(c * size), accessor);
        }
        return out;
    }

private:
    // Looks up an accessor and refuses the kinds that Floats cannot read. Sparse ones keep
    // replacement values outside the main view, so reading only the view would give wrong numbers.
    const tinygltf::Accessor& Accessor(int index, const std::string& what) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size())
            throw Refusal {what + ": accessor " + std::to_string(index) + " out of range"};
        const tinygltf::Accessor& accessor = model_.accessors[static_cast<std::size_t>(index)];
        if (accessor.sparse.isSparse)
            throw Refusal {what + ": sparse accessors are not supported"};
        if (tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType)) <= 0)
            throw Refusal {what + ": unknown component type"};
        return accessor;
    }

    // Where the first element starts and how far apart elements are, after
    // checking that every element lies inside its view and buffer.
    std::pair<const std::uint8_t*, std::size_t> Layout(const tinygltf::Accessor& accessor, int components, const std::string& what) const
    {
        // Floats has already returned for a negative view index, so the cast cannot turn one into
        // a huge number.
        if (static_cast<std::size_t>(accessor.bufferView) >= model_.bufferViews.size())
            throw Refusal {what + ": buffer view out of range"};
        const tinygltf::BufferView& view = model_.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size())
            throw Refusal {what + ": buffer out of range"};
        const auto& data = model_.buffers[static_cast<std::size_t>(view.buffer)].data;
        // The offset is tested first, so the subtraction cannot wrap below zero. Adding offset and
        // length instead could overflow and let a bad range through.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
            throw Refusal {what + ": buffer view outside its buffer"};
        std::size_t element = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType)) * components);
        // A stride of zero means the elements are packed, one right after another. A larger stride
        // is used for interleaved data, where other attributes lie between two elements.
        std::size_t stride = view.byteStride ? view.byteStride : element;
        if (stride < element)
            throw Refusal {what + ": stride shorter than an element"};
        if (accessor.count > 0) {
            // count is bounded, so this product cannot overflow.
            std::size_t last = stride * (accessor.count - 1);
            // Each test makes the next subtraction valid, so their order matters. For a 100-byte
            // view, offset 0 and 12-byte elements, 8 elements give last = 84 and leave 16 bytes,
            // enough for the final one. With 9, last = 96 leaves only 4 and the accessor is
            // refused.
            if (accessor.byteOffset > view.byteLength || last > view.byteLength - accessor.byteOffset || element > view.byteLength - accessor.byteOffset - last)
                throw Refusal {what + ": elements outside their buffer view"};
        }
        return {data.data() + view.byteOffset + accessor.byteOffset, stride};
    }

    // Turns one stored component into a float. Values of more than one byte go through memcpy,
    // because the address comes from offsets in the file and need not be aligned for the type.
    static float Component(const std::uint8_t* at, const tinygltf::Accessor& accessor)
    {
        bool norm = accessor.normalized;
        switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return norm ? *at / 255.0f : *at;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<std::int8_t>(*at);
            // The signed range has one more negative value than positive ones: -128 / 127 is about
            // -1.008, so it is clamped to -1. The 16-bit case below does the same for -32768.
            return norm ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, at, 2);
            return norm ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, at, 2);
            return norm ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, at, 4);
            // A float holds whole numbers exactly only up to 16777216, and larger ones may be
            // rounded. Vertex indices under the default limits stay far below that.
            return static_cast<float>(v);
        }
        default:
            return 0.0f;
        }
    }

    const tinygltf::Model& model_;
    const GltfLimits& limits_;
};

// Tests the sign before the cast, since -1 cast to size_t would become a huge value. Callers for
// whom -1 means "none" test for it first, so other negative numbers are still refused.
bool InRange(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// --- nodes -----------------------------------------------------------------

NodePose PoseOf(const tinygltf::Node& node, const std::string& what)
{
    NodePose pose;
    // A full matrix takes precedence over separate translation, rotation and scale. glTF and glm
    // both store matrices by column, so the 16 numbers are copied in order.
    if (node.matrix.size() == 16) {
        glm::mat4 matrix;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(matrix)[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        glm::vec3 skew;
        glm::vec4 perspective;
        // A matrix that flattens space, for example with one axis scaled to zero, has no inverse
        // and fails here. Skew and perspective are worked out but dropped, because NodePose is
        // filled only with scale, rotation and translation.
        if (!glm::decompose(matrix, pose.scale, pose.rotation, pose.translation, skew, perspective))
            throw Refusal {what + ": matrix cannot be decomposed"};
        return pose;
    }
    if (node.translation.size() == 3)
        pose.translation = {node.translation[0], node.translation[1], node.translation[2]};
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first, hence
    // index 3 before 0, 1 and 2. Normalising removes rounding errors in the file, so the result is
    // a pure rotation.
    if (node.rotation.size() == 4)
        pose.rotation = glm::normalize(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3)
        pose.scale = {node.scale[0], node.scale[1], node.scale[2]};
    return pose;
}

void ReadNodes(const Reader& reader, ModelData& data)
{
    const auto& model = reader.Model();
    if (model.nodes.size() > reader.Limits().maxNodes)
        throw Refusal {std::to_string(model.nodes.size()) + " nodes, over the bound"};
    // All nodes must exist before the loop, because a node sets the parent of children that may
    // come later in the list. The reference taken to each element also relies on the vector not
    // growing.
    data.nodes.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& node = model.nodes[i];
        std::string what = "node " + std::to_string(i);
        ModelNodeData& out = data.nodes[i];
        out.name = node.name.empty() ? what : node.name;
        out.pose = PoseOf(node, what);
        // Only the index is checked here, against the parsed model, as meshes and skins are not
        // read yet. ReadMeshes and ReadSkins add one entry per source entry, so the index also
        // fits their lists.
        if (node.mesh != -1 && !InRange(node.mesh, model.meshes.size()))
            throw Refusal {what + ": mesh out of range"};
        if (node.skin != -1 && !InRange(node.skin, model.skins.size()))
            throw Refusal {what + ": skin out of range"};
        out.mesh = node.mesh;
        out.skin = node.skin;
        for (int child : node.children) {
            if (!InRange(child, model.nodes.size()) || static_cast<std::size_t>(child) == i)
                throw Refusal {what + ": child out of range"};
            // The first node to claim a child becomes its parent, and a second claim is refused.
            // This also catches a node that lists the same child twice.
            if (data.nodes[static_cast<std::size_t>(child)].parent != -1)
                throw Refusal {what + ": child " + std::to_string(child) + " has two parents"};
            data.nodes[static_cast<std::size_t>(child)].parent = static_cast<int>(i);
            out.children.push_back(child);
        }
    }
    // With one parent per node and parentless roots, walking down from the
    // roots visits a tree, however the file is built.
    std::vector<int> roots;
    // The file's default scene is used if its index is valid, otherwise the first scene. A file
    // with no scenes gets every parentless node as a root.
    if (InRange(model.defaultScene, model.scenes.size()))
        roots = model.scenes[static_cast<std::size_t>(model.defaultScene)].nodes;
    else if (!model.scenes.empty())
        roots = model.scenes.front().nodes;
    else
        for (std::size_t i = 0; i < data.nodes.size(); ++i)
            if (data.nodes[i].parent == -1)
                roots.push_back(static_cast<int>(i));
    for (int root : roots) {
        // A loop such as 1 -> 2 -> 1 passes the one-parent check, but both its nodes have parents,
        // so neither can be a root and no walk from the roots reaches them.
        if (!InRange(root, data.nodes.size()) || data.nodes[static_cast<std::size_t>(root)].parent != -1)
            throw Refusal {"scene root " + std::to_string(root) + " is not a root node"};
        if (std::find(data.roots.begin(), data.roots.end(), root) != data.roots.end())
            throw Refusal {"scene root " + std::to_string(root) + " is listed twice"};
        data.roots.push_back(root);
    }
}

// --- meshes ----------------------------------------------------------------

template <typename Vec>
std::vector<Vec> Vectors(const Reader& reader, const tinygltf::Primitive& primitive, const char* attribute, std::size_t count, const std::string& what)
{
    // A missing attribute gives an empty vector and is no error here. ReadMeshes decides which
    // attributes it can do without.
    auto it = primitive.attributes.find(attribute);
    if (it == primitive.attributes.end())
        return {};
    constexpr int N = Vec::length();
    std::vector<float> floats = reader.Floats(it->second, N, reader.Limits().maxVertices, what + " " + attribute);
    // SIZE_MAX means that there is no count to compare with yet, which is the case for POSITION.
    // For 24 positions, a TEXCOORD_0 must give 24 * 2 = 48 floats. Without this check the
    // attributes would not match up vertex by vertex.
    if (count != SIZE_MAX && floats.size() != count * N)
        throw Refusal {what + " " + attribute + ": count differs from POSITION"};
    using T = typename Vec::value_type;
    std::vector<Vec> out(floats.size() / N);
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (int c = 0; c < N; ++c) {
            float v = floats[i * N + static_cast<std::size_t>(c)];
            if constexpr (std::is_integral_v<T>) {
                // Converting a float that does not fit the integer type is undefined, so the range
                // is tested first. The test is written as a negated "in range" so that NaN, which
                // fails every comparison, is refused too. For 16-bit joints, 65535 passes and -1
                // does not.
                if (!(v >= 0.0f && v <= static_cast<float>(std::numeric_limits<T>::max())))
                    throw Refusal {what + " " + attribute + ": value out of range"};
            }
            out[i][c] = static_cast<T>(v);
        }
    }
    return out;
}

// Gives the triangle corners as a flat list whose length is a multiple of three. Corners left over
// at the end, too few for a triangle, are dropped.
std::vector<std::uint32_t> Indices(const Reader& reader, const tinygltf::Primitive& primitive, std::size_t vertexCount, const std::string& what)
{
    std::vector<std::uint32_t> indices;
    if (primitive.indices < 0) {
        // Without an index list the vertices are taken in order, three per triangle. Eight
        // vertices give the indices 0 to 5, and the last two are unused.
        indices.resize(vertexCount - vertexCount % 3);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint32_t>(i);
        return indices;
    }
    const auto& accessors = reader.Model().accessors;
    // Fractions would be cut off silently in the cast below, so floating-point indices are
    // refused. A bad accessor number skips this test and is refused by Floats on the next step.
    if (InRange(primitive.indices, accessors.size()) && accessors[static_cast<std::size_t>(primitive.indices)].componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        throw Refusal {what + " indices: floating-point indices"};
    std::vector<float> raw = reader.Floats(primitive.indices, 1, reader.Limits().maxIndices, what + " indices");
    indices.reserve(raw.size() - raw.size() % 3);
    // Seven raw indices give rounds at 0 and 3. At 6 the test 8 < 7 fails, so the seventh is
    // ignored.
    for (std::size_t i = 0; i + 2 < raw.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            // The comparison is strict: with 4 vertices, index 3 passes and 4 is refused. The
            // default vertex limit is low enough for the float form of the count to be exact.
            if (!(raw[i + k] < static_cast<float>(vertexCount)))
                throw Refusal {what + " indices: index out of range"};
            indices.push_back(static_cast<std::uint32_t>(raw[i + k]));
        }
    }
    return indices;
}

// Adds one mesh for each mesh in the file, even if all its primitives are left out, so that the
// mesh numbers held by nodes stay right.
void ReadMeshes(const Reader& reader, ModelData& data)
{
    const auto& model = reader.Model();
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        ModelMeshData mesh;
        mesh.name = model.meshes[m].name;
        for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
            const tinygltf::Primitive& primitive = model.meshes[m].primitives[p];
            std::string what = "mesh " + std::to_string(m) + " primitive " + std::to_string(p);
            // Points, lines, strips and fans cost only the primitive, with a warning, while bad
            // data refuses the whole model. A mode of -1 counts as a triangle list.
            if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES) {
                Log::Warning(Tag, data.name + ": " + what + " is not a triangle list, left out");
                continue;
            }
            if (primitive.material != -1 && !InRange(primitive.material, model.materials.size()))
                throw Refusal {what + ": material out of range"};
            ModelPrimitiveData out;
            // Positions come first because their count is the measure for the other attributes. An
            // absent POSITION and one with no elements both end up empty and are refused.
            out.positions = Vectors<glm::vec3>(reader, primitive, "POSITION", SIZE_MAX, what);
            if (out.positions.empty())
                throw Refusal {what + ": no POSITION"};
            std::size_t count = out.positions.size();
            out.normals = Vectors<glm::vec3>(reader, primitive, "NORMAL", count, what);
            out.uvs = Vectors<glm::vec2>(reader, primitive, "TEXCOORD_0", count, what);
            out.weights = Vectors<glm::vec4>(reader, primitive, "WEIGHTS_0", count, what);
            // Weights and joints are of use only as a pair. Weights without joints are cleared,
            // and joints without weights are not even read, so a primitive ends up with both or
            // neither.
            if (!out.weights.empty()) {
                out.joints = Vectors<glm::u16vec4>(reader, primitive, "JOINTS_0", count, what);
                if (out.joints.empty())
                    out.weights.clear();
            }
            out.indices = Indices(reader, primitive, count, what);
            out.material = primitive.material;
            mesh.primitives.push_back(std::move(out));
        }
        data.meshes.push_back(std::move(mesh));
    }
}

// --- materials and pictures --------------------------------------------------

void ReadMaterials(const Reader& reader, ModelData& data)
{
    const auto& model = reader.Model();
    for (std::size_t i = 0; i < model.images.size(); ++i) {
        const tinygltf::Image& image = model.images[i];
        ModelImageData out {image.name, image.mimeType, image.image};
        if (image.bufferView >= 0) {
            std::string what = "picture " + std::to_string(i);
            if (!InRange(image.bufferView, model.bufferViews.size()))
                throw Refusal {what + ": buffer view out of range"};
            const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(image.bufferView)];
            if (!InRange(view.buffer, model.buffers.size()))
                throw Refusal {what + ": buffer out of range"};
            const auto& bytes = model.buffers[static_cast<std::size_t>(view.buffer)].data;
            // Does the check that KeepEncodedImage puts off. As in Layout, the length is compared
            // with what remains after the offset, so no sum can overflow.
            if (view.byteOffset > bytes.size() || view.byteLength > bytes.size() - view.byteOffset)
                throw Refusal {what + ": buffer view outside its buffer"};
            auto first = bytes.begin() + static_cast<std::ptrdiff_t>(view.byteOffset);
            out.encoded.assign(first, first + static_cast<std::ptrdiff_t>(view.byteLength));
        }
        data.images.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const tinygltf::Material& material = model.materials[i];
        ModelMaterialData out;
        out.name = material.name;
        const auto& factor = material.pbrMetallicRoughness.baseColorFactor;
        if (factor.size() == 4)
            out.baseColour = {factor[0], factor[1], factor[2], factor[3]};
        // A material names a texture, and the texture names a picture. The texture step is
        // dropped, so out.image numbers data.images directly. A texture without a source gives -1,
        // no picture.
        int texture = material.pbrMetallicRoughness.baseColorTexture.index;
        if (texture != -1) {
            if (!InRange(texture, model.textures.size()))
                throw Refusal {"material " + std::to_string(i) + ": texture out of range"};
            int source = model.textures[static_cast<std::size_t>(texture)].source;
            if (source != -1 && !InRange(source, data.images.size()))
                throw Refusal {"material " + std::to_string(i) + ": picture out of range"};
            out.image = source;
        }
        out.doubleSided = material.doubleSided;
        // Only "BLEND" counts as transparent. "MASK" materials are treated like opaque ones.
        out.transparent = material.alphaMode == "BLEND";
        data.materials.push_back(std::move(out));
    }
}

// --- skins -------------------------------------------------------------------

void ReadSkins(const Reader& reader, ModelData& data)
{
    const auto& model = reader.Model();
    for (std::size_t i = 0; i < model.skins.size(); ++i) {
        const tinygltf::Skin& skin = model.skins[i];
        std::string what = "skin " + std::to_string(i);
        if (skin.joints.empty() || skin.joints.size() > reader.Limits().maxJoints)
            throw Refusal {what + ": " + std::to_string(skin.joints.size()) + " joints"};
        ModelSkinData out;
        out.name = skin.name;
        for (int joint : skin.joints) {
            if (!InRange(joint, data.nodes.size()))
                throw Refusal {what + ": joint out of range"};
            out.joints.push_back(joint);
        }
        // glTF takes identity matrices when a skin gives none, so these stand unless the accessor
        // below replaces them.
        out.inverseBindMatrices.assign(out.joints.size(), glm::mat4(1.0f));
        if (skin.inverseBindMatrices != -1) {
            std::vector<float> m = reader.Floats(skin.inverseBindMatrices, 16, reader.Limits().maxJoints, what + " inverse bind matrices");
            // Three joints need at least 48 floats. Extra matrices are allowed and ignored, as the
            // loop stops at the joint count.
            if (m.size() < out.joints.size() * 16)
                throw Refusal {what + ": fewer inverse bind matrices than joints"};
            for (std::size_t j = 0; j < out.joints.size(); ++j)
                std::memcpy(glm::value_ptr(out.inverseBindMatrices[j]), m.data() + j * 16, 16 * sizeof(float));
        }
        data.skins.push_back(std::move(out));
    }
    // A skinned mesh's joint indices must stay inside the skin it is drawn with.
    for (const ModelNodeData& node : data.nodes) {
        // The check goes by node because a mesh does not know its skin: two nodes may draw one
        // mesh with different skins, and the joint indices must fit both.
        if (node.mesh < 0 || node.skin < 0)
            continue;
        std::size_t joints = data.skins[static_cast<std::size_t>(node.skin)].joints.size();
        for (const ModelPrimitiveData& primitive : data.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            for (const glm::u16vec4& j : primitive.joints) {
                // These numbers are positions in the skin's joint list, not node numbers. With 3
                // joints, 2 passes and 3 is refused. All four are tested, even where the weight is
                // zero.
                if (j.x >= joints || j.y >= joints || j.z >= joints || j.w >= joints)
                    throw Refusal {node.name + ": joint index outside its skin"};
            }
        }
    }
}

// --- animations --------------------------------------------------------------

AnimationChannelData ReadChannel(const Reader& reader, const tinygltf::Animation& animation, const tinygltf::AnimationChannel& channel, std::size_t nodeCount, const std::string& what)
{
    if (!InRange(channel.target_node, nodeCount))
        throw Refusal {what + ": target node out of range"};
    if (!InRange(channel.sampler, animation.samplers.size()))
        throw Refusal {what + ": sampler out of range"};
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
    AnimationChannelData out;
    out.node = channel.target_node;
    out.property = channel.target_path == "rotation" ? AnimatedProperty::Rotation : channel.target_path == "scale" ? AnimatedProperty::Scale : AnimatedProperty::Translation;
    // An interpolation name other than the two tested for is read as linear.
    out.interpolation = sampler.interpolation == "STEP" ? Interpolation::Step : sampler.interpolation == "CUBICSPLINE" ? Interpolation::CubicSpline : Interpolation::Linear;
    out.times = reader.Floats(sampler.input, 1, reader.Limits().maxKeys, what + " times");
    if (out.times.empty())
        throw Refusal {what + ": no keys"};
    for (std::size_t k = 0; k < out.times.size(); ++k) {
        // Equal neighbouring times pass, and only a step back is refused. As the times never go
        // down, the last one is the largest, which ReadAnimations relies on for the clip's length.
        if (!std::isfinite(out.times[k]) || out.times[k] < 0.0f || (k > 0 && out.times[k] < out.times[k - 1]))
            throw Refusal {what + ": key times not ascending"};
    }
    int components = out.property == AnimatedProperty::Rotation ? 4 : 3;
    // A cubic spline key has three entries: the incoming tangent, the value and the outgoing
    // tangent. This is also why the bound on values below is three times maxKeys.
    std::size_t perKey = out.interpolation == Interpolation::CubicSpline ? 3 : 1;
    std::vector<float> values = reader.Floats(sampler.output, components, reader.Limits().maxKeys * 3, what + " values");
    // Five cubic rotation keys need 5 * 3 * 4 = 60 floats, which become 15 vectors. Any other
    // number would pair keys with the wrong values.
    if (values.size() != out.times.size() * perKey * static_cast<std::size_t>(components))
        throw Refusal {what + ": value count does not match key count"};
    // Each entry is a vec4 whatever the property, so w stays 0 for translations and scales.
    out.values.resize(values.size() / static_cast<std::size_t>(components), glm::vec4(0.0f));
    for (std::size_t i = 0; i < out.values.size(); ++i)
        for (int c = 0; c < components; ++c)
            out.values[i][c] = values[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
    return out;
}

void ReadAnimations(const Reader& reader, ModelData& data)
{
    const auto& model = reader.Model();
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& animation = model.animations[a];
        AnimationClipData clip;
        // Unnamed clips are called by their position, "clip0" for the first.
        clip.name = animation.name.empty() ? "clip" + std::to_string(a) : animation.name;
        for (std::size_t c = 0; c < animation.channels.size(); ++c) {
            const auto& channel = animation.channels[c];
            if (channel.target_path != "translation" && channel.target_path != "rotation" && channel.target_path != "scale")
                continue; // morph weights are not used by our models
            auto out = ReadChannel(reader, animation, channel, data.nodes.size(), "animation \"" + clip.name + "\" channel " + std::to_string(c));
            // The clip lasts as long as its longest channel: channels ending at 1.5 and 2.0 give
            // 2.0. A clip whose channels were all skipped is still added and keeps its initial
            // duration.
            clip.duration = std::max(clip.duration, out.times.back());
            clip.channels.push_back(std::move(out));
        }
        data.clips.push_back(std::move(clip));
    }
}

} // namespace

// --- the import ----------------------------------------------------------------

std::optional<ModelData> GltfImporter::ImportGlb(std::span<const std::uint8_t> bytes, std::string name, const GltfLimits& limits)
{
    // The size is tested first so that memcmp has four bytes to read. Twenty bytes are the 12-byte
    // file header and the 8-byte header of the first chunk. The upper bound is there because
    // tinygltf takes the length as an unsigned int.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0 || bytes.size() > UINT_MAX) {
        Log::Error(Tag, name + ": not a binary glTF file");
        return std::nullopt;
    }
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&NoFileExists, &KeepPath, &NoFileRead, &NoFileWrite, nullptr});
    loader.SetImageLoader(&KeepEncodedImage, nullptr);
    tinygltf::Model model;
    std::string error, warning;
    bool parsed = false;
    try {
        parsed = loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        // An exception leaves parsed false, so it ends in the same log line as an ordinary parse
        // error.
        error = e.what();
    }
    if (!parsed) {
        Log::Error(Tag, name + ": cannot parse: " + error);
        return std::nullopt;
    }
    ModelData data;
    // Copied rather than moved, since the log lines below still use name. ReadMeshes takes the
    // name for its warnings from data, so it has to be set before the readers run.
    data.name = name;
    try {
        Reader reader(model, limits);
        // Nodes and meshes must come before skins, and nodes before animations, because the later
        // readers check against what the earlier ones stored. If one of them throws, the
        // half-filled data is discarded.
        ReadNodes(reader, data);
        ReadMeshes(reader, data);
        ReadMaterials(reader, data);
        ReadSkins(reader, data);
        ReadAnimations(reader, data);
    } catch (const Refusal& refusal) {
        Log::Error(Tag, name + ": refused, " + refusal.message);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        Log::Error(Tag, name + ": refused, out of memory");
        return std::nullopt;
    }
    return data;
}

} // namespace pagelift
