/*
 * Turns imported model data into shared meshes, textures and materials, then builds scene clones
 * from them. Create decodes the pictures first, because materials refer to them by index, then
 * makes one mesh and one list of material slots per glTF mesh. Instantiate walks the node tree,
 * creates an object per node and attaches the shared meshes. It binds skins only after the walk,
 * then hands nodes and skins to a ModelAnimator on the root.
 */
#include "engine/model/ModelTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/model/ModelAnimator.h"

namespace pagelift {

namespace {

std::vector<TexturePtr> DecodeImages(const ModelData& data)
{
    std::vector<TexturePtr> textures;
    for (const ModelImageData& image : data.images) {
        auto pixels = ImageCodec::Decode(image.encoded);
        if (!pixels) {
            Log::Warning("ModelTemplate", data.name + ": picture \"" + image.name + "\" cannot be decoded");
            // The empty entry keeps the list in step with data.images, since materials look
            // textures up by picture index.
            textures.push_back(nullptr);
            continue;
        }
        auto texture = std::make_shared<Texture>(std::move(*pixels));
        texture->name = image.name;
        textures.push_back(std::move(texture));
    }
    return textures;
}

MaterialPtr MakeMaterial(const ModelMaterialData& source, const std::vector<TexturePtr>& textures)
{
    auto material = std::make_shared<Material>();
    material->name = source.name;
    material->colour = source.baseColour;
    material->blend = source.transparent ? BlendMode::Transparent : BlendMode::Opaque;
    material->cull = source.doubleSided ? CullMode::None : CullMode::Back;
    if (source.image >= 0)
        material->SetMainTexture(textures[static_cast<std::size_t>(source.image)]);
    return material;
}

// All primitives of a glTF mesh in one Mesh, one sub-mesh each.
MeshPtr MakeMesh(const ModelMeshData& source)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->name = source.name;
    // The merged mesh is skinned only if every primitive has joints; a single one without them
    // makes the whole mesh rigid.
    bool skinned = !source.primitives.empty();
    for (const ModelPrimitiveData& p : source.primitives)
        skinned = skinned && !p.joints.empty();
    for (const ModelPrimitiveData& p : source.primitives) {
        // Indices count from the primitive's own first vertex, so they are shifted by the vertices
        // already merged. After a primitive with 4 vertices and 6 indices, the next sub-mesh
        // starts at index 6 and its index 2 becomes 6.
        auto base = static_cast<std::uint32_t>(mesh->positions.size());
        mesh->subMeshes.push_back({static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(p.indices.size())});
        mesh->positions.insert(mesh->positions.end(), p.positions.begin(), p.positions.end());
        // Each attribute array must grow by exactly one entry per position, or the later
        // primitives would read their neighbours' values. An attribute of any other length is
        // replaced by the default for the whole primitive.
        auto fill = [&](auto& into, const auto& from, auto otherwise) {
            if (from.size() == p.positions.size())
                into.insert(into.end(), from.begin(), from.end());
            else
                into.insert(into.end(), p.positions.size(), otherwise);
        };
        fill(mesh->normals, p.normals, glm::vec3(0, 0, 1));
        fill(mesh->uvs, p.uvs, glm::vec2(0));
        if (skinned) {
            fill(mesh->joints, p.joints, glm::u16vec4(0));
            // The default weight lets a vertex follow its first joint fully.
            fill(mesh->weights, p.weights, glm::vec4(1, 0, 0, 0));
        }
        for (std::uint32_t index : p.indices)
            mesh->indices.push_back(base + index);
    }
    return mesh;
}

} // namespace

std::shared_ptr<ModelTemplate> ModelTemplate::Create(ModelData data)
{
    auto model = std::make_shared<ModelTemplate>();
    model->name_ = data.name;
    std::vector<TexturePtr> textures = DecodeImages(data);
    std::vector<MaterialPtr> materials;
    for (const ModelMaterialData& material : data.materials)
        materials.push_back(MakeMaterial(material, textures));
    // One default material, shared by all primitives of this model that name none.
    auto plain = std::make_shared<Material>();
    for (const ModelMeshData& mesh : data.meshes) {
        model->meshes_.push_back(MakeMesh(mesh));
        std::vector<MaterialPtr> slots;
        for (const ModelPrimitiveData& p : mesh.primitives)
            slots.push_back(p.material >= 0 ? materials[static_cast<std::size_t>(p.material)] : plain);
        model->meshMaterials_.push_back(std::move(slots));
    }
    // The meshes now hold the vertex data; clones need only the node tree,
    // skins and clips, so the imported copy is not kept twice.
    for (ModelMeshData& mesh : data.meshes) {
        // The material index survives, and so does the number of primitives; only the vertex and
        // index arrays are emptied.
        for (ModelPrimitiveData& p : mesh.primitives)
            p = ModelPrimitiveData {{}, {}, {}, {}, {}, {}, p.material};
    }
    // Must come last, as the loops above still read from `data`. From here on the clones'
    // animators share this copy.
    model->data_ = std::make_shared<const ModelData>(std::move(data));
    return model;
}

GameObject* ModelTemplate::Instantiate(GameObject* parent) const
{
    GameObject* root = GameObject::Create(name_, parent);
    // Built inactive, so that no hook runs on a half-made clone.
    root->SetActive(false);
    Transform& transform = root->GetTransform();
    transform.SetLocalPosition(localPosition);
    transform.SetLocalEulerAngles(localEulerAngles);
    transform.SetLocalScale(localScale);

    const ModelData& data = *data_;
    // Indexed like data.nodes, so that joints and animation channels can find their objects by
    // node index.
    std::vector<Ref<GameObject>> nodes(data.nodes.size());
    std::vector<std::pair<MeshRenderer*, int>> skinned;
    // Nodes come from a checked tree (one parent each), so this walk ends.
    std::vector<std::pair<int, GameObject*>> pending;
    // The stack is last in, first out, so roots and children are pushed in reverse to be created
    // in their listed order. For roots 0 and 1, node 0 and its whole subtree come before node 1.
    for (auto it = data.roots.rbegin(); it != data.roots.rend(); ++it)
        pending.emplace_back(*it, root);
    while (!pending.empty()) {
        auto [index, under] = pending.back();
        pending.pop_back();
        const ModelNodeData& node = data.nodes[static_cast<std::size_t>(index)];
        GameObject* object = GameObject::Create(node.name, under);
        object->GetTransform().SetLocalPosition(node.pose.translation);
        object->GetTransform().SetLocalRotation(node.pose.rotation);
        object->GetTransform().SetLocalScale(node.pose.scale);
        nodes[static_cast<std::size_t>(index)] = object;
        if (node.mesh >= 0) {
            auto* renderer = object->AddComponent<MeshRenderer>();
            renderer->mesh = meshes_[static_cast<std::size_t>(node.mesh)];
            // The renderer gets its own list of slots, so the override below changes this clone
            // and not the template.
            renderer->Materials() = meshMaterials_[static_cast<std::size_t>(node.mesh)];
            if (sharedMaterial_)
                renderer->SetSharedMaterial(sharedMaterial_);
            // Only noted here, because a joint's object may not have been created yet at this
            // point of the walk.
            if (node.skin >= 0 && renderer->mesh->IsSkinned())
                skinned.emplace_back(renderer, node.skin);
        }
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            pending.emplace_back(*child, object);
    }

    std::vector<ModelAnimator::SkinBinding> skins;
    for (auto [renderer, skinIndex] : skinned) {
        const ModelSkinData& skin = data.skins[static_cast<std::size_t>(skinIndex)];
        ModelAnimator::SkinBinding binding {renderer, {}, skin.inverseBindMatrices};
        for (int joint : skin.joints)
            binding.joints.push_back(nodes[static_cast<std::size_t>(joint)]);
        skins.push_back(std::move(binding));
    }
    auto* animator = root->AddComponent<ModelAnimator>(data_, std::move(nodes), std::move(skins));
    // Enters the default state while the clone is still inactive, so it is already posed when
    // activated.
    animator->SetController(controller);
    root->SetActive(active);
    return root;
}

} // namespace pagelift
