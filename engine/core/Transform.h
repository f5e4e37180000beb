#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pagelift {

class GameObject;

// Position, rotation and scale of a GameObject relative to its parent. The
// hierarchy itself (parent and children) lives on the GameObject.
class Transform {
public:
    explicit Transform(GameObject& owner)
        : owner_(owner)
    {
    }

    const glm::vec3& LocalPosition() const { return position_; }
    void SetLocalPosition(const glm::vec3& position) { position_ = position; }

    const glm::quat& LocalRotation() const { return rotation_; }
    void SetLocalRotation(const glm::quat& rotation) { rotation_ = rotation; }

    // Euler angles in degrees, applied Z, then X, then Y (the usual order for
    // a camera-facing model: roll, pitch, yaw).
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void Rotate(const glm::vec3& degrees);

    const glm::vec3& LocalScale() const { return scale_; }
    void SetLocalScale(const glm::vec3& scale) { scale_ = scale; }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::vec3 WorldPosition() const;

    GameObject& Owner() const { return owner_; }

private:
    GameObject& owner_;
    glm::vec3 position_ { 0.0f };
    glm::quat rotation_ { 1.0f, 0.0f, 0.0f, 0.0f };
    glm::vec3 scale_ { 1.0f };
};

} // namespace pagelift
