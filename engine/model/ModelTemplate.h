#pragma once

#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/model/AnimatorController.h"
#include "engine/model/ModelData.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;

// A loaded model that is not in any scene: its meshes, materials and
// textures, ready to be cloned into one. Settings made on the template
// (root transform, active flag, a material for every renderer, the
// animation controller) are carried by every clone made afterwards.
// Clones share the template's meshes and, until a renderer asks for its
// own instance, its materials.
class ModelTemplate {
public:
    // Builds renderable meshes and materials from imported data; embedded
    // pictures that cannot be decoded leave their material untextured.
    static std::shared_ptr<ModelTemplate> Create(ModelData data);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    glm::vec3 localPosition { 0.0f };
    glm::vec3 localEulerAngles { 0.0f }; // degrees
    glm::vec3 localScale { 1.0f };
    bool active = true;
    AnimatorControllerPtr controller;

    // Gives every renderer of the clones this material (in its first slot).
    void SetSharedMaterial(MaterialPtr material) { sharedMaterial_ = std::move(material); }
    const MaterialPtr& SharedMaterial() const { return sharedMaterial_; }

    // Builds a clone under `parent`, or at the root of the scene being built:
    // one object named after the model with a ModelAnimator, and below it an
    // object per node, with a MeshRenderer where the node has a mesh.
    GameObject* Instantiate(GameObject* parent = nullptr) const;

    // The imported model without its vertex data, which lives in Meshes().
    const ModelData& Data() const { return *data_; }
    const std::vector<MeshPtr>& Meshes() const { return meshes_; }
    // Per mesh, the material of each of its sub-meshes.
    const std::vector<std::vector<MaterialPtr>>& MeshMaterials() const { return meshMaterials_; }

private:
    std::string name_;
    std::shared_ptr<const ModelData> data_;
    std::vector<MeshPtr> meshes_;
    std::vector<std::vector<MaterialPtr>> meshMaterials_;
    MaterialPtr sharedMaterial_;
};

using ModelTemplatePtr = std::shared_ptr<ModelTemplate>;

} // namespace pagelift
