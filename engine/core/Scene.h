#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;

// A loaded scene: a name and the root objects it owns.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    std::size_t RootCount() const { return roots_.size(); }
    GameObject* Root(std::size_t index) const { return roots_[index].get(); }
    GameObject* FindRoot(std::string_view name) const;

    // Calls OnDisable and OnDestroy on every object; the scene is then empty.
    void Unload();

private:
    friend class GameObject;
    void Adopt(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> Release(GameObject* root);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace pagelift
