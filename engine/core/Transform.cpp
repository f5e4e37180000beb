/*
 * Turns a position, rotation and scale into matrices and converts the rotation to and from Euler
 * angles. The quaternion is the only stored form of the rotation, so angles are worked out afresh
 * on each read. World matrices are built by walking up the parents on every call, with nothing
 * cached.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace pagelift {

namespace {

glm::quat FromEulerDegrees(const glm::vec3& degrees)
{
    glm::vec3 r = glm::radians(degrees);
    glm::quat x = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat y = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat z = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: roll, then pitch, then yaw. LocalEulerAngles relies on this
    // order.
    return y * x * z;
}

// Normalises an angle in degrees to [0, 360).
float Wrap360(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

} // namespace

glm::vec3 Transform::LocalEulerAngles() const
{
    // Inverse of y * x * z: read pitch from the rotated forward axis, then
    // yaw and roll from the remaining terms.
    glm::mat3 m = glm::mat3_cast(rotation_);
    // Rounding can push the term just past 1, where asin gives NaN, hence the clamp. Pitch stays
    // within 90 degrees of level, so (100, 0, 0) reads back as about (80, 180, 180).
    float pitch = std::asin(glm::clamp(-m[2][1], -1.0f, 1.0f));
    float yaw;
    float roll;
    if (std::abs(m[2][1]) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near straight up or down, yaw and roll turn about the same axis, so yaw takes both: (90,
        // 50, 20) reads back as (90, 30, 0).
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    glm::vec3 degrees = glm::degrees(glm::vec3(pitch, yaw, roll));
    return { Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z) };
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    rotation_ = FromEulerDegrees(degrees);
}

void Transform::Rotate(const glm::vec3& degrees)
{
    // Multiplying on the right turns the object about its own axes, not its parent's.
    rotation_ = rotation_ * FromEulerDegrees(degrees);
}

glm::mat4 Transform::LocalMatrix() const
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position_);
    m *= glm::mat4_cast(rotation_);
    return glm::scale(m, scale_);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    GameObject* parent = owner_.Parent();
    return parent ? parent->GetTransform().LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::WorldPosition() const
{
    return glm::vec3(LocalToWorldMatrix()[3]);
}

} // namespace pagelift
