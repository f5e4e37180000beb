/*
 * Turns a ModelData into the bytes of a binary glTF file, the reverse of what GltfImporter does.
 * WriteGlb fills a tinygltf model through ModelBuilder, one section after another, and lets
 * tinygltf write it out. Vertex data, pictures, matrices and animation keys all go into a single
 * shared buffer: View appends the bytes, and an accessor describes those that are typed arrays.
 * Nodes, meshes, skins and materials are written in the order of ModelData, so the index numbers
 * between them are copied unchanged.
 */
#include "engine/model/GltfWriter.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <sstream>

namespace pagelift {

namespace {

// Gathers the output model. The methods return positions in the model's lists, which stay right
// because entries are only ever added at the end.
class ModelBuilder {
public:
    tinygltf::Model model;

    ModelBuilder() { model.buffers.emplace_back(); }

    // Appends raw bytes as a buffer view, 4-byte aligned as glTF requires.
    int View(const void* data, std::size_t size)
    {
        auto& bytes = model.buffers[0].data;
        // After 10 bytes, two zeros are added and the view starts at 12. The offset must be taken
        // after this padding, or it would point at the zeros.
        while (bytes.size() % 4)
            bytes.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes.size();
        view.byteLength = size;
        const auto* at = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), at, at + size);
        model.bufferViews.push_back(view);
        return static_cast<int>(model.bufferViews.size() - 1);
    }

    // Stores the vector's memory as it is and describes it. T must be tightly packed and agree
    // with the component type, the element type and the number of components, since no stride is
    // written and nothing here compares them.
    template <typename T>
    int Accessor(const std::vector<T>& values, int componentType, int type, int components, bool withBounds = false)
    {
        tinygltf::Accessor accessor;
        accessor.bufferView = View(values.data(), values.size() * sizeof(T));
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = values.size();
        // Only for elements made of floats, because they are read through a float pointer.
        if (withBounds && !values.empty()) {
            // POSITION must carry its bounds.
            const float* first = reinterpret_cast<const float*>(values.data());
            // Starts from the first element, not from zero, which would pull the origin into the
            // box. For (1, 2, 3) and (-1, 5, 0) the result is minimum (-1, 2, 0) and maximum (1,
            // 5, 3).
            accessor.minValues.assign(first, first + components);
            accessor.maxValues.assign(first, first + components);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const float* v = reinterpret_cast<const float*>(&values[i]);
                for (int c = 0; c < components; ++c) {
                    accessor.minValues[static_cast<std::size_t>(c)] = std::min<double>(accessor.minValues[static_cast<std::size_t>(c)], v[c]);
                    accessor.maxValues[static_cast<std::size_t>(c)] = std::max<double>(accessor.maxValues[static_cast<std::size_t>(c)], v[c]);
                }
            }
        }
        model.accessors.push_back(accessor);
        return static_cast<int>(model.accessors.size() - 1);
    }

    void AddNodes(const ModelData& data)
    {
        for (const ModelNodeData& node : data.nodes) {
            tinygltf::Node out;
            out.name = node.name;
            out.mesh = node.mesh;
            out.skin = node.skin;
            out.children = node.children;
            const NodePose& p = node.pose;
            out.translation = {p.translation.x, p.translation.y, p.translation.z};
            // Written as x, y, z, w, the order glTF uses and PoseOf in the importer expects.
            out.rotation = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
            out.scale = {p.scale.x, p.scale.y, p.scale.z};
            model.nodes.push_back(out);
        }
        tinygltf::Scene scene;
        // Parents are not written, since the child lists already hold the tree. The single scene
        // lists the roots and is made the default, so the importer finds them there.
        scene.nodes = data.roots;
        model.scenes.push_back(scene);
        model.defaultScene = 0;
    }

    void AddMeshes(const ModelData& data)
    {
        for (const ModelMeshData& mesh : data.meshes) {
            tinygltf::Mesh out;
            out.name = mesh.name;
            for (const ModelPrimitiveData& p : mesh.primitives) {
                tinygltf::Primitive primitive;
                primitive.mode = TINYGLTF_MODE_TRIANGLES;
                primitive.material = p.material;
                primitive.attributes["POSITION"] = Accessor(p.positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3, true);
                // Optional attributes are left out when empty, and the importer turns a missing
                // attribute back into an empty vector.
                if (!p.normals.empty())
                    primitive.attributes["NORMAL"] = Accessor(p.normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
                if (!p.uvs.empty())
                    primitive.attributes["TEXCOORD_0"] = Accessor(p.uvs, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 2);
                if (!p.joints.empty())
                    primitive.attributes["JOINTS_0"] = Accessor(p.joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 4);
                if (!p.weights.empty())
                    primitive.attributes["WEIGHTS_0"] = Accessor(p.weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 4);
                primitive.indices = Accessor(p.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, 1);
                out.primitives.push_back(primitive);
            }
            model.meshes.push_back(out);
        }
    }

    void AddMaterials(const ModelData& data)
    {
        for (const ModelImageData& image : data.images) {
            tinygltf::Image out;
            out.name = image.name;
            out.mimeType = image.mimeType;
            out.bufferView = View(image.encoded.data(), image.encoded.size());
            model.images.push_back(out);
            tinygltf::Texture texture;
            // Each picture gets one texture at the same position, so picture 2 is also texture 2.
            // That is why a material can use its picture number as a texture index below, with -1
            // still meaning none.
            texture.source = static_cast<int>(model.images.size() - 1);
            model.textures.push_back(texture);
        }
        for (const ModelMaterialData& material : data.materials) {
            tinygltf::Material out;
            out.name = material.name;
            const glm::vec4& c = material.baseColour;
            out.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
            out.pbrMetallicRoughness.baseColorTexture.index = material.image;
            // glTF assumes a fully metallic surface when this factor is absent, so zero has to be
            // set explicitly.
            out.pbrMetallicRoughness.metallicFactor = 0.0;
            out.doubleSided = material.doubleSided;
            out.alphaMode = material.transparent ? "BLEND" : "OPAQUE";
            model.materials.push_back(out);
        }
    }

    void AddSkins(const ModelData& data)
    {
        for (const ModelSkinData& skin : data.skins) {
            tinygltf::Skin out;
            out.name = skin.name;
            out.joints = skin.joints;
            std::vector<float> matrices;
            for (const glm::mat4& m : skin.inverseBindMatrices)
                matrices.insert(matrices.end(), glm::value_ptr(m), glm::value_ptr(m) + 16);
            // A skin without matrices gets no accessor, which glTF reads as identity matrices.
            if (!matrices.empty()) {
                tinygltf::Accessor accessor;
                accessor.bufferView = View(matrices.data(), matrices.size() * sizeof(float));
                accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
                accessor.type = TINYGLTF_TYPE_MAT4;
                // Counts matrices, not floats: three joints give 48 floats in 192 bytes and a
                // count of 3. This is why the accessor is built by hand here and not from the flat
                // vector's size.
                accessor.count = skin.inverseBindMatrices.size();
                model.accessors.push_back(accessor);
                out.inverseBindMatrices = static_cast<int>(model.accessors.size() - 1);
            }
            model.skins.push_back(out);
        }
    }

    void AddAnimations(const ModelData& data)
    {
        // Both tables are indexed by the number of an enumerator, so their order must follow
        // AnimatedProperty and Interpolation. A new enumerator needs an entry here.
        static const char* paths[] = {"translation", "rotation", "scale"};
        static const char* interpolations[] = {"LINEAR", "STEP", "CUBICSPLINE"};
        for (const AnimationClipData& clip : data.clips) {
            tinygltf::Animation out;
            out.name = clip.name;
            for (const AnimationChannelData& channel : clip.channels) {
                tinygltf::AnimationSampler sampler;
                sampler.input = Accessor(channel.times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 1);
                sampler.interpolation = interpolations[static_cast<int>(channel.interpolation)];
                bool rotation = channel.property == AnimatedProperty::Rotation;
                std::vector<float> values;
                for (const glm::vec4& v : channel.values) {
                    // Values are held as vec4, but glTF wants three floats for translation and
                    // scale, so w is written for rotations only.
                    values.insert(values.end(), {v.x, v.y, v.z});
                    if (rotation)
                        values.push_back(v.w);
                }
                tinygltf::Accessor accessor;
                accessor.bufferView = View(values.data(), values.size() * sizeof(float));
                accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
                accessor.type = rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
                // Counts vectors, not keys. A cubic spline translation with 2 keys has 6 vectors,
                // so 18 floats are stored with a count of 6.
                accessor.count = channel.values.size();
                model.accessors.push_back(accessor);
                sampler.output = static_cast<int>(model.accessors.size() - 1);
                out.samplers.push_back(sampler);
                tinygltf::AnimationChannel target;
                // Every channel has a sampler of its own, added just before it, so both have the
                // same position in their lists.
                target.sampler = static_cast<int>(out.samplers.size() - 1);
                target.target_node = channel.node;
                target.target_path = paths[static_cast<int>(channel.property)];
                out.channels.push_back(target);
            }
            model.animations.push_back(out);
        }
    }
};

} // namespace

// The order of the Add calls decides only where the data lies in the buffer. No call looks at what
// another has added.
std::vector<std::uint8_t> GltfWriter::WriteGlb(const ModelData& data)
{
    ModelBuilder builder;
    builder.model.asset.version = "2.0";
    builder.model.asset.generator = "pagelift";
    builder.AddNodes(data);
    builder.AddMeshes(data);
    builder.AddMaterials(data);
    builder.AddSkins(data);
    builder.AddAnimations(data);
    // Rounds the buffer up to a multiple of 4, as the binary chunk requires: 10 becomes 12, and 12
    // stays 12. The added bytes are zeros and belong to no view.
    builder.model.buffers[0].data.resize((builder.model.buffers[0].data.size() + 3) / 4 * 4);
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The last two arguments turn off indented JSON and select the binary form. The stream's
    // string may contain zero bytes, so it is copied by its full length.
    writer.WriteGltfSceneToStream(&builder.model, stream, false, true);
    std::string text = stream.str();
    return {text.begin(), text.end()};
}

} // namespace pagelift
