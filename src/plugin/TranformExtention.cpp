/*
 * Empties, resets and fills branches of the object tree. CreateChild runs the template, makes sure
 * the result hangs under the parent and only then resets it; the overload with activeSelf builds
 * on that.
 */
#include "src/plugin/TranformExtention.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace pagelift::plugin {

void TranformExtention::ClearChildren(GameObject& parent)
{
    while (parent.ChildCount() > 0) {
        GameObject* child = parent.Child(parent.ChildCount() - 1);
        // The child is still used after Destroy, so this relies on Destroy not freeing it at once.
        // Detaching lowers ChildCount, which ends the loop.
        GameObject::Destroy(child);
        child->SetParent(nullptr);
    }
}

void TranformExtention::Reset(GameObject& object)
{
    Transform& transform = object.GetTransform();
    transform.SetLocalPosition(glm::vec3(0));
    // glm::quat takes w first, so this is the identity rotation.
    transform.SetLocalRotation(glm::quat(1, 0, 0, 0));
    transform.SetLocalScale(glm::vec3(1));
}

GameObject* TranformExtention::CreateChild(GameObject& parent, const Template& child)
{
    GameObject* created = child ? child(&parent) : nullptr;
    if (!created)
        return nullptr;
    if (created->Parent() != &parent)
        created->SetParent(&parent);
    Reset(*created);
    return created;
}

GameObject* TranformExtention::CreateChild(GameObject& parent, const Template& child, bool activeSelf)
{
    GameObject* created = CreateChild(parent, child);
    if (created)
        created->SetActive(activeSelf);
    return created;
}

} // namespace pagelift::plugin
