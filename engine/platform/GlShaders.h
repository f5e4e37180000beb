#pragma once

// The GLSL ES 3.00 sources of the GL ES backend's two programs.
namespace pagelift::glsl {

// Screen-space triangles: position in pixels, a colour per vertex multiplied
// with a texture (glyphs are white with their coverage in alpha).
inline constexpr const char* OverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

inline constexpr const char* OverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    fragColour = vColour * texture(uTexture, vUv);
}
)";

// Unlit textured meshes, with optional linear-blend skinning from a palette
// of up to MaxJoints matrices.
inline constexpr int MaxJoints = 128;

inline constexpr const char* MeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in uvec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModelViewProjection;
uniform bool uSkinned;
layout(std140) uniform Joints { mat4 uJoints[128]; };
out vec2 vUv;
out vec4 vColour;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    if (uSkinned) {
        mat4 skin = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y]
                  + aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
        position = skin * position;
    }
    vUv = aUv;
    vColour = aColour;
    gl_Position = uModelViewProjection * position;
}
)";

inline constexpr const char* MeshFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uMainTex;
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    fragColour = uColour * vColour * texture(uMainTex, vUv);
}
)";

} // namespace pagelift::glsl
