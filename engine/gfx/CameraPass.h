#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <span>
#include <vector>

namespace pagelift {

class Material;
class Mesh;
class RenderTarget;
class Texture;

// One mesh drawn with one material. For a skinned mesh, `joints` holds one
// matrix per joint (joint world matrix times inverse bind matrix, in the
// space of `model`); the data must outlive the frame's render step.
struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model { 1.0f };
    std::span<const glm::mat4> joints;
    int subMesh = -1; // -1: every index
};

// What one camera draws: into a render target or the screen, optionally
// cleared, a full-view background picture first (the camera feed), then its
// meshes with depth testing.
struct CameraPass {
    RenderTarget* target = nullptr; // none: the screen
    std::optional<glm::vec4> clearColour;
    glm::mat4 view { 1.0f };
    glm::mat4 projection { 1.0f };
    const Texture* background = nullptr;
    // The part of the background texture that fills the view (u0, v0, u1, v1).
    glm::vec4 backgroundUv { 0.0f, 0.0f, 1.0f, 1.0f };
    std::vector<MeshDraw> draws;
};

} // namespace pagelift
