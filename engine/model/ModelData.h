#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace pagelift {

// A 3D model as imported from a glTF file, in plain data that needs neither
// the renderer nor the scene: the node tree, meshes, materials, embedded
// pictures, skins and animation clips. Every index in here has been checked
// against what it indexes, so users need not check again.

struct NodePose {
    glm::vec3 translation { 0.0f };
    glm::quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
    glm::vec3 scale { 1.0f };

    glm::mat4 Matrix() const;
};

struct ModelNodeData {
    std::string name;
    NodePose pose;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    int skin = -1;
};

struct ModelPrimitiveData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;     // empty or one per position
    std::vector<glm::vec2> uvs;         // empty or one per position; origin top-left
    std::vector<glm::u16vec4> joints;   // empty or one per position; indices into the skin's joints
    std::vector<glm::vec4> weights;     // with joints
    std::vector<std::uint32_t> indices; // triangles
    int material = -1;
};

struct ModelMeshData {
    std::string name;
    std::vector<ModelPrimitiveData> primitives;
};

struct ModelMaterialData {
    std::string name;
    glm::vec4 baseColour { 1.0f };
    int image = -1; // the base colour picture
    bool doubleSided = false;
    bool transparent = false;
};

// An embedded picture, still encoded (PNG or JPEG); decoding is the image
// codec's job, with its own checks.
struct ModelImageData {
    std::string name;
    std::string mimeType;
    std::vector<std::uint8_t> encoded;
};

struct ModelSkinData {
    std::string name;
    std::vector<int> joints; // node indices
    std::vector<glm::mat4> inverseBindMatrices; // one per joint
};

enum class AnimatedProperty { Translation, Rotation, Scale };
enum class Interpolation { Linear, Step, CubicSpline };

struct AnimationChannelData {
    int node = -1;
    AnimatedProperty property = AnimatedProperty::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times; // ascending
    // One value per time (three, in-tangent, value, out-tangent, for cubic
    // splines): xyz for vectors, xyzw for rotations.
    std::vector<glm::vec4> values;
};

struct AnimationClipData {
    std::string name;
    float duration = 0.0f;
    std::vector<AnimationChannelData> channels;

    // Writes the clip's values at `time` (seconds, clamped to the clip) into
    // the poses of the nodes it animates; others keep what they hold.
    void Sample(float time, std::vector<NodePose>& poses) const;
};

struct ModelData {
    std::string name;
    std::vector<ModelNodeData> nodes;
    std::vector<int> roots;
    std::vector<ModelMeshData> meshes;
    std::vector<ModelMaterialData> materials;
    std::vector<ModelImageData> images;
    std::vector<ModelSkinData> skins;
    std::vector<AnimationClipData> clips;

    const AnimationClipData* FindClip(const std::string& clipName) const;
};

} // namespace pagelift
