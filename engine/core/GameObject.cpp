/*
 * Builds, searches and reshapes the tree of objects, in which a parent owns its children through
 * unique pointers and a scene holds the roots. Moving a subtree means detaching its owning pointer
 * and handing it to a new parent or scene. Destruction runs in two steps: Destroy ends the life
 * tokens at once and queues the object with the engine, while the memory stays valid for code
 * still running. A change of active flag or parent finishes by refreshing the components of the
 * whole subtree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

namespace pagelift {

namespace {

// Searches depth first, the object before its children. An inactive or destroyed object hides its
// whole subtree, so a match below it is not found.
GameObject* FindActiveIn(GameObject& object, std::string_view name)
{
    if (!object.ActiveSelf() || !object.IsAlive())
        return nullptr;
    if (object.Name() == name)
        return &object;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (GameObject* found = FindActiveIn(*object.Child(i), name))
            return found;
    }
    return nullptr;
}

GameObject* FindActiveInScene(const Scene* scene, std::string_view name)
{
    if (!scene)
        return nullptr;
    for (std::size_t i = 0; i < scene->RootCount(); ++i) {
        if (GameObject* found = FindActiveIn(*scene->Root(i), name))
            return found;
    }
    return nullptr;
}

} // namespace

GameObject::GameObject(std::string name)
    : name_(std::move(name))
{
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    // Taken before the move, since ownership passes to the parent or the scene and the unique
    // pointer is empty afterwards.
    GameObject* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(object));
    } else {
        Engine::Current().SceneForNewObjects().Adopt(std::move(object));
    }
    return raw;
}

void GameObject::Destroy(GameObject* object)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (!object || !object->IsAlive())
        return;
    // Ending the life first makes a second Destroy return at the check above, so the object is
    // queued once. Descendants lose their tokens too, so destroying one of them later in the frame
    // queues nothing that this object already owns.
    object->MarkDestroyed();
    Engine::Current().QueueDestroy(object);
}

void GameObject::Destroy(Component* component)
{
    PAGELIFT_ASSERT_MAIN_THREAD();
    if (!component || !component->IsAlive())
        return;
    component->EndLife();
    Engine::Current().QueueDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object)
{
    if (!object || !object->IsAlive())
        return;
    GameObject* root = object;
    // Climbs to the root, so passing a nested object moves the entire tree it belongs to.
    while (root->parent_)
        root = root->parent_;
    Scene& persistent = Engine::Current().PersistentScene();
    if (root->scene_ == &persistent)
        return;
    persistent.Adopt(root->Detach());
}

GameObject* GameObject::Find(std::string_view name)
{
    Engine& engine = Engine::Current();
    // The active scene is searched first, so its object wins when both scenes hold the name.
    if (GameObject* found = FindActiveInScene(&engine.ActiveScene(), name))
        return found;
    return FindActiveInScene(&engine.PersistentScene(), name);
}

bool GameObject::ActiveInHierarchy() const
{
    for (const GameObject* object = this; object; object = object->parent_) {
        if (!object->activeSelf_ || !object->IsAlive())
            return false;
    }
    return true;
}

void GameObject::SetActive(bool active)
{
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    // Runs after the flag is stored, so components that ask ActiveInHierarchy during the refresh
    // see the new state.
    RefreshHierarchy();
}

void GameObject::RefreshHierarchy()
{
    // By index: a hook may add components or children while we walk.
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->Refresh();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->RefreshHierarchy();
}

void GameObject::SetParent(GameObject* parent)
{
    if (parent == parent_)
        return;
    // The walk starts at the new parent itself, so it also catches an object being made its own
    // parent. A cycle would leave the subtree owning itself, cut off from every scene.
    for (GameObject* ancestor = parent; ancestor; ancestor = ancestor->parent_)
        assert(ancestor != this && "an object cannot become its own descendant");
    // Must come before parent_ is set, because Detach uses the old parent to find the owning
    // pointer and then clears the field.
    std::unique_ptr<GameObject> self = Detach();
    if (parent) {
        parent_ = parent;
        SetSceneRecursive(parent->scene_);
        parent->children_.push_back(std::move(self));
    } else {
        // Detaching from a parent leaves scene_ untouched, so the object becomes a root of the
        // scene it was already in.
        scene_->Adopt(std::move(self));
    }
    RefreshHierarchy();
}

std::size_t GameObject::SiblingIndex() const
{
    if (parent_) {
        auto& siblings = parent_->children_;
        return static_cast<std::size_t>(std::find_if(siblings.begin(), siblings.end(),
                                            [this](const auto& sibling) { return sibling.get() == this; })
            - siblings.begin());
    }
    for (std::size_t i = 0; i < scene_->RootCount(); ++i) {
        if (scene_->Root(i) == this)
            return i;
    }
    return 0;
}

void GameObject::SetSiblingIndex(std::size_t index)
{
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    std::size_t from = SiblingIndex();
    // The index is the final position, counted after removal. With A B C D, moving A to 2 first
    // leaves B C D, then gives B C A D. Anything past the end is clamped to the last place.
    index = std::min(index, siblings.size() - 1);
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

GameObject* GameObject::FindChild(std::string_view name) const
{
    for (const auto& child : children_) {
        if (child->IsAlive() && child->name_ == name)
            return child.get();
    }
    return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view name) const
{
    for (const auto& child : children_) {
        if (!child->IsAlive())
            continue;
        // Each child is followed by its own subtree, so a deep match under the first child wins
        // over a direct second child.
        if (child->name_ == name)
            return child.get();
        if (GameObject* found = child->FindDescendant(name))
            return found;
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component)
{
    // The owner is set and the component stored before Refresh, so code run from there can already
    // reach the object.
    component->gameObject_ = this;
    components_.push_back(std::move(component));
    components_.back()->Refresh();
}

std::unique_ptr<GameObject> GameObject::Detach()
{
    if (!parent_)
        return scene_->Release(this);
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& sibling) { return sibling.get() == this; });
    // The local pointer keeps this object alive while its emptied slot is erased from the list.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void GameObject::MarkDestroyed()
{
    EndLife();
    for (auto& component : components_)
        component->EndLife();
    for (auto& child : children_)
        child->MarkDestroyed();
}

void GameObject::Retire()
{
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->Retire();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->Retire();
}

void GameObject::SetSceneRecursive(Scene* scene)
{
    // Every object keeps its own scene pointer, so a move between scenes has to update the whole
    // subtree.
    scene_ = scene;
    for (auto& child : children_)
        child->SetSceneRecursive(scene);
}

} // namespace pagelift
