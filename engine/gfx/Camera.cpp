/*
 * Gathers what a camera draws into a CameraPass without drawing anything itself. BuildPass settles
 * the view size first, since the projection and the background crop both depend on it, then adds a
 * draw for each material range of the matching live renderers. The pass refers to textures, meshes
 * and materials by plain pointer, so it must not outlive them.
 */
#include "engine/gfx/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace pagelift {

glm::mat4 Camera::ViewMatrix() const
{
    return glm::inverse(GetTransform().LocalToWorldMatrix());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const
{
    if (projection == Projection::Orthographic) {
        // A half-height of 5 at aspect 2 shows x from -10 to 10 and y from -5 to 5.
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

glm::vec4 Camera::BackgroundUv(int viewWidth, int viewHeight) const
{
    if (!background || backgroundFit == BackgroundFit::Stretch || viewWidth <= 0 || viewHeight <= 0
        || background->Width() <= 0 || background->Height() <= 0)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    const float view = float(viewWidth) / float(viewHeight);
    const float picture = float(background->Width()) / float(background->Height());
    if (picture > view) {
        // A 16:9 picture in a square view shows 0.5625 of its width, so u runs from 0.21875 to
        // 0.78125 and both sides lose equally.
        const float shown = view / picture;
        return {(1.0f - shown) * 0.5f, 0.0f, (1.0f + shown) * 0.5f, 1.0f};
    }
    // The picture is too tall here: a square one in a 2:1 view shows v from 0.25 to 0.75.
    const float shown = picture / view;
    return {0.0f, (1.0f - shown) * 0.5f, 1.0f, (1.0f + shown) * 0.5f};
}

CameraPass Camera::BuildPass(int screenWidth, int screenHeight) const
{
    CameraPass pass;
    pass.target = targetTexture.get();
    const int w = pass.target ? pass.target->Width() : screenWidth;
    const int h = pass.target ? pass.target->Height() : screenHeight;
    if (clear == Clear::Colour)
        pass.clearColour = backgroundColour;
    pass.view = ViewMatrix();
    pass.projection = ProjectionMatrix(h > 0 ? float(w) / float(h) : 1.0f);
    pass.background = background.get();
    pass.backgroundUv = BackgroundUv(w, h);
    for (Component* component : Engine::Current().LiveComponents()) {
        auto* renderer = dynamic_cast<MeshRenderer*>(component);
        // Masking with 31 keeps the shift within the 32 bits of the mask, so layer 33 counts as
        // layer 1.
        if (!renderer || !renderer->mesh || !(cullingMask & (1u << (renderer->layer & 31))))
            continue;
        const glm::mat4 model = renderer->GetTransform().LocalToWorldMatrix();
        const auto& materials = renderer->Materials();
        // A mesh without submeshes still gets one pass of the loop, drawn with subMesh -1 for all
        // its indices.
        const std::size_t ranges = std::max<std::size_t>(renderer->mesh->subMeshes.size(), 1);
        for (std::size_t i = 0; i < ranges && !materials.empty(); ++i) {
            // The last material serves any ranges left over: three ranges with two materials use
            // 0, 1, 1. A renderer without materials draws nothing.
            const Material* material = materials[std::min(i, materials.size() - 1)].get();
            pass.draws.push_back({renderer->mesh.get(), material, model, renderer->jointMatrices,
                renderer->mesh->subMeshes.empty() ? -1 : int(i)});
        }
    }
    return pass;
}

} // namespace pagelift
