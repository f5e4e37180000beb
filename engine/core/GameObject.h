#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagelift {

class Scene;

// A named node of a scene: an active flag, a transform, components, and
// children that it owns. Objects are created into the scene being built or
// the active scene, and destroyed at the end of the frame in which Destroy
// was called (so a handler may destroy its own dialog); handles to them read
// as null at once.
class GameObject final : public Object {
public:
    // Creates an active object under `parent`, or at the root of the scene
    // being built (or else the active scene).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Moves a root object into the set that survives scene loads.
    static void DontDestroyOnLoad(GameObject* object);
    // The first active object with this name in the loaded scenes.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    GameObject* Parent() const { return parent_; }
    // Moves the object under `parent`, last among its children; nullptr makes
    // it a root of its scene.
    void SetParent(GameObject* parent);
    std::size_t ChildCount() const { return children_.size(); }
    GameObject* Child(std::size_t index) const { return children_[index].get(); }
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    // A direct child by name, active or not.
    GameObject* FindChild(std::string_view name) const;
    // Any descendant by name, depth first, active or not.
    GameObject* FindDescendant(std::string_view name) const;

    Scene* GetScene() const { return scene_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const
    {
        for (const auto& component : components_) {
            if (auto* match = dynamic_cast<T*>(component.get()); match && component->IsAlive())
                return match;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& component : components_) {
            if (auto* match = dynamic_cast<T*>(component.get()); match && component->IsAlive())
                found.push_back(match);
        }
        return found;
    }

    // This object's component or the first of its descendants', depth first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !ActiveInHierarchy())
            return nullptr;
        if (T* own = GetComponent<T>())
            return own;
        for (const auto& child : children_) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }

    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t index) const { return components_[index].get(); }

private:
    friend class Scene;
    friend class Engine;

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    std::unique_ptr<GameObject> Detach();
    void RefreshHierarchy();
    void MarkDestroyed();
    void Retire();
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    bool activeSelf_ = true;
    Transform transform_ { *this };
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace pagelift
