#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pagelift {

// Triangles with their vertex attributes. Optional attributes are empty or
// have one entry per position. A skinned mesh carries four joint indices and
// four weights per vertex; the matching palette of joint matrices comes with
// each draw (MeshDraw), since one mesh may be shared by several models.
class Mesh {
public:
    struct SubMesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;      // origin at the texture's top-left, as in glTF
    std::vector<glm::vec4> colours;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;
    // Index ranges drawn with a material each; empty means one range of all.
    std::vector<SubMesh> subMeshes;

    bool IsSkinned() const { return !joints.empty() && joints.size() == positions.size(); }

    // Call after changing the vertex data, so the backend uploads it again.
    void MarkChanged() { ++revision_; }
    std::uint64_t Revision() const { return revision_; }

    // A quad of the given size in the XY plane, centred, facing +Z.
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);

    struct BackendSlot {
        std::shared_ptr<void> object;
        std::uint64_t revision = 0;
    };
    BackendSlot& Backend() const { return backend_; }

private:
    std::uint64_t revision_ = 1;
    mutable BackendSlot backend_;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace pagelift
