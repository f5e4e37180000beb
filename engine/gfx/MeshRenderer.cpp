/*
 * Manages the first entry of a renderer's material list as either shared or owned. Setting a
 * shared material drops ownership, so the next Material() call clones it and later calls return
 * that same copy.
 */
#include "engine/gfx/MeshRenderer.h"

namespace pagelift {

namespace {

const MaterialPtr NoMaterial;

} // namespace

void MeshRenderer::SetSharedMaterial(MaterialPtr material)
{
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
    ownsFirst_ = false;
}

const MaterialPtr& MeshRenderer::SharedMaterial() const
{
    return materials_.empty() ? NoMaterial : materials_[0];
}

const MaterialPtr& MeshRenderer::Material()
{
    // An owned, non-null material matches no branch and is kept. The `class` keyword is needed
    // because the method hides the type's name.
    if (materials_.empty())
        materials_.push_back(std::make_shared<class Material>());
    else if (!ownsFirst_ && materials_[0])
        materials_[0] = materials_[0]->Clone();
    else if (!materials_[0])
        materials_[0] = std::make_shared<class Material>();
    ownsFirst_ = true;
    return materials_[0];
}

} // namespace pagelift
