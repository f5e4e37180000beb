#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace pagelift {
class Camera;
class GameObject;
}

namespace pagelift::plugin {

// Rays against the bounds of the live mesh renderers of the loaded scenes:
// each renderer counts as its mesh's box in its object's space. A ray that
// starts inside a box does not hit that box.
class RaycastExtension {
public:
    static constexpr std::string_view TAG = "RaycastExtension";

    struct Hit {
        GameObject* object = nullptr;
        float distance = 0;
        glm::vec3 point { 0 };
    };

    // The nearest hit within `maxDistance` along `direction` from `origin`,
    // among renderers whose layer bit is set in `layerMask`.
    static std::optional<Hit> Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::uint32_t layerMask);

    // From camera `cam` through the screen point `input` (pixels, origin at
    // the top-left, as pointer events give them) of a screen of `screenSize`,
    // up to 10000 units. Logs "Did Hit : <name>" or "Did not Hit".
    static GameObject* CamRayCast(glm::vec2 input, const Camera& cam, std::uint32_t layerMask, glm::vec2 screenSize);

    // From `target`'s position along `direction` given in its own space,
    // without length limit; logs as CamRayCast.
    static GameObject* TransformRaycast(const GameObject& target, glm::vec3 direction, std::uint32_t layerMask);

private:
    static GameObject* Report(const std::optional<Hit>& hit, std::string_view operation);
};

} // namespace pagelift::plugin
