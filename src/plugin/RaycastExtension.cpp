/*
 * Finds the mesh renderer whose box a ray enters first. The two entry points build a world-space
 * ray, from a screen point or from an object, and hand it to Cast, which moves it into each
 * renderer's own space for a slab test. Report then logs the outcome and reduces the hit to its
 * object. Boxes are not cached: each cast recomputes them from the mesh positions.
 */
#include "src/plugin/RaycastExtension.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/MeshRenderer.h"
#include "src/shell/DebugUtils.h"

#include <algorithm>
#include <limits>
#include <string>

namespace pagelift::plugin {

namespace {

constexpr float CameraRayLength = 10000.0f;

// Starts inside out so that the first point sets both corners. Without points it stays that way,
// which is why Cast skips empty meshes.
struct Box {
    glm::vec3 min { std::numeric_limits<float>::max() };
    glm::vec3 max { std::numeric_limits<float>::lowest() };
};

Box BoundsOf(const Mesh& mesh)
{
    Box box;
    for (const glm::vec3& p : mesh.positions) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

// Where the ray enters the box, as a multiple of `direction` (slab test);
// none when it misses or starts inside.
std::optional<float> Entry(glm::vec3 origin, glm::vec3 direction, const Box& box)
{
    float enter = std::numeric_limits<float>::lowest();
    float leave = std::numeric_limits<float>::max();
    // The ray is in the box only while it is between the faces of all three axes, so the latest
    // entry and the earliest exit count. Spans 4 to 6 and 1 to 5 overlap from 4, a hit; 4 to 6 and
    // 1 to 3 do not, a miss.
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces never crosses them, and dividing by zero would spoil the
        // comparisons, so the origin alone decides.
        if (direction[axis] == 0.0f) {
            if (origin[axis] < box.min[axis] || origin[axis] > box.max[axis])
                return std::nullopt;
            continue;
        }
        float near = (box.min[axis] - origin[axis]) / direction[axis];
        float far = (box.max[axis] - origin[axis]) / direction[axis];
        // A negative direction reaches the max face first.
        if (near > far)
            std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
    }
    if (enter > leave || enter < 0.0f)
        return std::nullopt;
    return enter;
}

} // namespace

std::optional<RaycastExtension::Hit> RaycastExtension::Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::uint32_t layerMask)
{
    if (glm::length(direction) == 0.0f)
        return std::nullopt;
    // With unit length, the ray's parameter is a world distance that can be compared with
    // maxDistance.
    direction = glm::normalize(direction);
    std::optional<Hit> nearest;
    for (Component* component : Engine::Current().LiveComponents()) {
        const auto* renderer = dynamic_cast<MeshRenderer*>(component);
        // Masking with 31 keeps the shift defined, so layer 33 tests bit 1.
        if (!renderer || !renderer->mesh || renderer->mesh->positions.empty() || !(layerMask & (1u << (renderer->layer & 31))))
            continue;
        // In the object's space the box is axis-aligned; an affine map keeps
        // the ray's parameter, so it stays the distance along the world ray.
        const glm::mat4 toLocal = glm::inverse(renderer->GetTransform().LocalToWorldMatrix());
        const glm::vec3 localOrigin = glm::vec3(toLocal * glm::vec4(origin, 1.0f));
        // The zero w leaves out translation. The result must not be normalized again: at object
        // scale 2 both it and the local distances are halved, so the parameter stays in world
        // units.
        const glm::vec3 localDirection = glm::vec3(toLocal * glm::vec4(direction, 0.0f));
        const std::optional<float> distance = Entry(localOrigin, localDirection, BoundsOf(*renderer->mesh));
        // On equal distances the component met first wins.
        if (distance && *distance <= maxDistance && (!nearest || *distance < nearest->distance))
            nearest = Hit { &renderer->GetGameObject(), *distance, origin + direction * *distance };
    }
    return nearest;
}

GameObject* RaycastExtension::CamRayCast(glm::vec2 input, const Camera& cam, std::uint32_t layerMask, glm::vec2 screenSize)
{
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    const glm::mat4 toWorld = glm::inverse(cam.ProjectionMatrix(aspect) * cam.ViewMatrix());
    // Pixel y grows downwards but device y upwards, hence the flip: on an 800 by 600 screen (0, 0)
    // becomes (-1, 1) and (400, 300) becomes (0, 0).
    const glm::vec2 ndc(2.0f * input.x / screenSize.x - 1.0f, 1.0f - 2.0f * input.y / screenSize.y);
    const glm::vec4 nearPoint = toWorld * glm::vec4(ndc, -1.0f, 1.0f);
    const glm::vec4 farPoint = toWorld * glm::vec4(ndc, 1.0f, 1.0f);
    // Dividing by w undoes the perspective. The ray starts at this point and not at the camera's
    // position, so CameraRayLength counts from here.
    const glm::vec3 origin = glm::vec3(nearPoint) / nearPoint.w;
    const glm::vec3 direction = glm::vec3(farPoint) / farPoint.w - origin;
    return Report(Cast(origin, direction, CameraRayLength, layerMask), "CamRayCast");
}

GameObject* RaycastExtension::TransformRaycast(const GameObject& target, glm::vec3 direction, std::uint32_t layerMask)
{
    const glm::mat4 toWorld = target.GetTransform().LocalToWorldMatrix();
    // The object's scale may stretch this vector; Cast normalizes it, so distances are unaffected.
    const glm::vec3 worldDirection = glm::vec3(toWorld * glm::vec4(direction, 0.0f));
    return Report(Cast(target.GetTransform().WorldPosition(), worldDirection, std::numeric_limits<float>::max(), layerMask),
        "TransformRaycast");
}

GameObject* RaycastExtension::Report(const std::optional<Hit>& hit, std::string_view operation)
{
    if (hit) {
        DebugUtils::PrintLog(TAG, operation, "Did Hit : " + hit->object->Name());
        return hit->object;
    }
    DebugUtils::PrintLog(TAG, operation, "Did not Hit");
    return nullptr;
}

} // namespace pagelift::plugin
