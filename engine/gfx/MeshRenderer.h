#pragma once

#include "engine/core/Component.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"

#include <glm/glm.hpp>

#include <vector>

namespace pagelift {

// Draws a mesh at its object's transform with one material per sub-mesh
// (the last material serves the rest). Material() gives this renderer its
// own copy of the first material, so changing its texture changes no other
// renderer's; SharedMaterial() is the one shared.
class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    // 0 to 31; cameras pick layers with their culling mask.
    int layer = 0;

    void SetSharedMaterial(MaterialPtr material);
    const MaterialPtr& SharedMaterial() const;
    const MaterialPtr& Material();
    std::vector<MaterialPtr>& Materials() { return materials_; }

    // For a skinned mesh: one matrix per joint, in this object's space, set
    // each frame by whatever animates the skeleton.
    std::vector<glm::mat4> jointMatrices;

private:
    std::vector<MaterialPtr> materials_;
    bool ownsFirst_ = false;
};

} // namespace pagelift
