/*
 * Owns a list of root objects and passes their ownership in and out through Adopt and Release.
 * Unload, which the destructor also runs, empties the list in two passes: first it notifies every
 * root, then it frees them.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace pagelift {

Scene::Scene(std::string name)
    : name_(std::move(name))
{
}

Scene::~Scene()
{
    Unload();
}

GameObject* Scene::FindRoot(std::string_view name) const
{
    // A root that is no longer alive can still be listed, so it is passed over. Among equal names
    // the earliest wins.
    for (const auto& root : roots_) {
        if (root->IsAlive() && root->Name() == name)
            return root.get();
    }
    return nullptr;
}

void Scene::Unload()
{
    // Every object sees its hooks before any memory goes, so an OnDestroy may
    // still look at its neighbours.
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        roots_[i]->MarkDestroyed();
        roots_[i]->Retire();
    }
    roots_.clear();
}

void Scene::Adopt(std::unique_ptr<GameObject> root)
{
    root->parent_ = nullptr;
    root->SetSceneRecursive(this);
    roots_.push_back(std::move(root));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* root)
{
    // Precondition: root is one of this scene's roots.
    auto it = std::find_if(roots_.begin(), roots_.end(), [root](const auto& r) { return r.get() == root; });
    std::unique_ptr<GameObject> released = std::move(*it);
    roots_.erase(it);
    return released;
}

} // namespace pagelift
