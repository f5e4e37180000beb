/*
 * Draws meshes and 2D draw lists with GL ES, to the screen or to a render target, and reads the
 * pixels back. BeginFrame sets the screen size and clears; DrawCamera and DrawOverlay then each
 * bind their own surface, whose size and orientation steer the projection, the scissor and the
 * winding. The state holds the programs, the shared buffers and the context token by which cached
 * textures and meshes know whether they still belong here. GL state carries over between calls, so
 * each drawing step sets what it relies on.
 */
#include "engine/platform/GlesRenderer.h"

#include "engine/core/Log.h"
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/platform/GlResources.h"
#include "engine/platform/GlShaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace pagelift {

namespace {

constexpr const char* Tag = "GlesRenderer";

struct OverlayProgram {
    GLuint id = 0;
    // GL also answers -1 for a uniform it cannot find, and setting a uniform at -1 does nothing.
    GLint projection = -1, texture = -1;
};

struct MeshProgram {
    GLuint id = 0;
    GLint modelViewProjection = -1, skinned = -1, mainTex = -1, colour = -1;
};

// Where the frame is going: the screen or a target, and its size. A target
// is drawn upside down in GL terms so that its first row is the picture's
// top, like every uploaded texture.
struct Surface {
    int width = 0;
    int height = 0;
    bool flipped = false;
};

} // namespace

struct GlesRenderer::State {
    // Declared first and so destroyed last: the GL texture behind `white` still finds its token
    // alive and can delete its name.
    ContextToken context = std::make_shared<int>(0);
    OverlayProgram overlay;
    MeshProgram mesh;
    GLuint overlayArray = 0, overlayVertices = 0, overlayIndices = 0;
    GLuint jointBuffer = 0;
    // Stands in where a draw has no texture: multiplying by white leaves the vertex and material
    // colours as they are.
    Texture white { 1, 1, Rgba8 {255, 255, 255, 255} };
    Surface surface;
    GLenum lastError = GL_NO_ERROR;

    // Needs a current context. Names still 0 after a Build that stopped early are ignored by GL.
    ~State()
    {
        glDeleteProgram(overlay.id);
        glDeleteProgram(mesh.id);
        glDeleteBuffers(1, &overlayVertices);
        glDeleteBuffers(1, &overlayIndices);
        glDeleteBuffers(1, &jointBuffer);
        glDeleteVertexArrays(1, &overlayArray);
    }

    bool Build();
    void Bind(RenderTarget* target, int screenWidth, int screenHeight);
    GLuint TextureName(const Texture* texture);
    void Scissor(const DrawList::ClipRect& clip) const;
    void Overlay(const DrawList& list);
    void DrawMesh(const MeshDraw& draw, const glm::mat4& viewProjection);
    void DrawBackground(const Texture& texture, const glm::vec4& uv);
};

bool GlesRenderer::State::Build()
{
    overlay.id = BuildProgram(glsl::OverlayVertex, glsl::OverlayFragment);
    mesh.id = BuildProgram(glsl::MeshVertex, glsl::MeshFragment);
    if (!overlay.id || !mesh.id)
        return false;
    overlay.projection = glGetUniformLocation(overlay.id, "uProjection");
    overlay.texture = glGetUniformLocation(overlay.id, "uTexture");
    mesh.modelViewProjection = glGetUniformLocation(mesh.id, "uModelViewProjection");
    mesh.skinned = glGetUniformLocation(mesh.id, "uSkinned");
    mesh.mainTex = glGetUniformLocation(mesh.id, "uMainTex");
    mesh.colour = glGetUniformLocation(mesh.id, "uColour");
    // Binding point 0 must match the glBindBufferBase call in DrawMesh.
    glUniformBlockBinding(mesh.id, glGetUniformBlockIndex(mesh.id, "Joints"), 0);

    glGenBuffers(1, &jointBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer);
    // Reserves the whole block, 128 matrices of 64 bytes or 8192 bytes, because the shader's block
    // is declared at that size; DrawMesh then overwrites only the front of it.
    glBufferData(GL_UNIFORM_BUFFER, glsl::MaxJoints * sizeof(glm::mat4), nullptr, GL_DYNAMIC_DRAW);

    glGenVertexArrays(1, &overlayArray);
    glGenBuffers(1, &overlayVertices);
    glGenBuffers(1, &overlayIndices);
    glBindVertexArray(overlayArray);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVertices);
    // This binding is stored in overlayArray, so Overlay gets it back with the array. The
    // GL_ARRAY_BUFFER binding is not, which is why Overlay binds that one again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndices);
    using Vertex = DrawList::Vertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glBindVertexArray(0);
    return true;
}

void GlesRenderer::State::Bind(RenderTarget* target, int screenWidth, int screenHeight)
{
    if (target) {
        glBindFramebuffer(GL_FRAMEBUFFER, PrepareFramebuffer(*target, context));
        surface = {target->Width(), target->Height(), true};
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        surface = {screenWidth, screenHeight, false};
    }
    glViewport(0, 0, surface.width, surface.height);
    // Drawing upside down mirrors the winding of each triangle, so the front face is swapped too;
    // otherwise culling would remove the faces meant to be seen.
    glFrontFace(surface.flipped ? GL_CW : GL_CCW);
}

GLuint GlesRenderer::State::TextureName(const Texture* texture)
{
    return PrepareTexture(texture ? *texture : white, context).texture;
}

void GlesRenderer::State::Scissor(const DrawList::ClipRect& clip) const
{
    // Clamping keeps the box on the surface; a clip wholly outside it shrinks to zero size and
    // draws nothing.
    const float x0 = std::clamp(clip.x0, 0.0f, float(surface.width));
    const float x1 = std::clamp(clip.x1, 0.0f, float(surface.width));
    const float y0 = std::clamp(clip.y0, 0.0f, float(surface.height));
    const float y1 = std::clamp(clip.y1, 0.0f, float(surface.height));
    // GL counts scissor rows from the bottom. On a screen 600 high, a clip from y 100 to 200
    // starts at 600 - 200 = 400; on a flipped target it starts at 100, as rows already run from
    // the top.
    const GLint y = surface.flipped ? GLint(y0) : GLint(float(surface.height) - y1);
    glScissor(GLint(x0), y, GLsizei(x1 - x0), GLsizei(y1 - y0));
}

void GlesRenderer::State::Overlay(const DrawList& list)
{
    if (list.Commands().empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes the source factor ONE so that coverage adds up: half-transparent over opaque
    // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75 and leave a hole in a target's
    // alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(overlay.id);
    const float w = float(surface.width), h = float(surface.height);
    // Pixel y 0 lands at the top of the screen, but at GL's bottom row in a target, which is the
    // target's first row.
    const glm::mat4 projection = surface.flipped ? glm::ortho(0.0f, w, 0.0f, h) : glm::ortho(0.0f, w, h, 0.0f);
    glUniformMatrix4fv(overlay.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(overlay.texture, 0);
    // Chosen before the loop because TextureName may upload, and an upload binds to whichever unit
    // is active.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(overlayArray);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.Vertices().size() * sizeof(DrawList::Vertex)),
        list.Vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.Indices().size() * sizeof(std::uint32_t)),
        list.Indices().data(), GL_STREAM_DRAW);
    for (const DrawList::Command& command : list.Commands()) {
        glBindTexture(GL_TEXTURE_2D, TextureName(command.texture));
        Scissor(command.clip);
        // The last argument is a byte offset into the bound index buffer: first index 6 becomes
        // 24.
        glDrawElements(GL_TRIANGLES, GLsizei(command.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(std::uintptr_t(command.firstIndex) * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
    // glClear obeys the scissor test as well; left on, it would confine the next clear to the last
    // clip box.
    glDisable(GL_SCISSOR_TEST);
}

void GlesRenderer::State::DrawBackground(const Texture& texture, const glm::vec4& uv)
{
    DrawList list;
    const float w = float(surface.width), h = float(surface.height);
    const glm::vec2 corners[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    list.AddQuad(corners, {uv.x, uv.y}, {uv.z, uv.w}, {255, 255, 255, 255}, &texture);
    // Overlay turns the depth test off, which also stops depth writes, so meshes drawn afterwards
    // cover the background whatever their depth.
    Overlay(list);
}

void GlesRenderer::State::DrawMesh(const MeshDraw& draw, const glm::mat4& viewProjection)
{
    // The caller must have the mesh program in use already, as the uniforms below go to the
    // current program.
    if (!draw.mesh || !draw.material || draw.mesh->positions.empty())
        return;
    const Material& material = *draw.material;
    // PrepareMesh leaves no vertex array bound after an upload, so gl.vertexArray is bound further
    // down, just before drawing.
    GlMesh& gl = PrepareMesh(*draw.mesh, context);
    if (material.blend == BlendMode::Transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (material.cull == CullMode::Back)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    const glm::mat4 mvp = viewProjection * draw.model;
    glUniformMatrix4fv(mesh.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform4fv(mesh.colour, 1, glm::value_ptr(material.colour));
    // Takes both a mesh with usable joints and weights and a pose from the draw; without either,
    // the mesh appears in its stored shape.
    const bool skinned = gl.skinned && !draw.joints.empty();
    glUniform1i(mesh.skinned, skinned ? 1 : 0);
    if (skinned) {
        // A longer palette is cut to the size of the buffer: of 200 matrices the first 128 are
        // sent.
        const std::size_t joints = std::min<std::size_t>(draw.joints.size(), glsl::MaxJoints);
        glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(joints * sizeof(glm::mat4)), draw.joints.data());
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, jointBuffer);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureName(material.GetMainTexture().get()));
    glBindVertexArray(gl.vertexArray);
    // Attributes a mesh lacks read as constants: white, no texture offset.
    glVertexAttrib2f(1, 0.0f, 0.0f);
    // The current attribute value is not part of the vertex array, so it is set for each draw
    // rather than once per mesh.
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    // A mesh without indices is drawn from its positions in order, three to a triangle, and its
    // submeshes are not consulted.
    if (gl.indexCount == 0) {
        glDrawArrays(GL_TRIANGLES, 0, gl.vertexCount);
    } else {
        std::uint32_t first = 0, count = std::uint32_t(gl.indexCount);
        const auto& subMeshes = draw.mesh->subMeshes;
        // A negative or too large submesh number selects the whole mesh.
        if (draw.subMesh >= 0 && std::size_t(draw.subMesh) < subMeshes.size()) {
            // Clamped in this order so that count - first cannot wrap. With 300 indices, a submesh
            // at 240 asking for 90 gets min(90, 60) = 60.
            first = std::min(subMeshes[draw.subMesh].firstIndex, count);
            count = std::min(subMeshes[draw.subMesh].indexCount, count - first);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(std::uintptr_t(first) * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
}

GlesRenderer::GlesRenderer(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

GlesRenderer::~GlesRenderer() = default;

// Needs a current GL context. Returns null when a program cannot be built, and the half-made state
// is freed on the way out.
std::unique_ptr<GlesRenderer> GlesRenderer::Create()
{
    auto state = std::make_unique<State>();
    if (!state->Build()) {
        Log::Error(Tag, "GL ES renderer unavailable");
        return nullptr;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info(Tag, std::string("renderer ") + (renderer ? renderer : "unknown"));
    return std::unique_ptr<GlesRenderer>(new GlesRenderer(std::move(state)));
}

void GlesRenderer::ContextLost()
{
    // The old objects went with the old context: let them go before the new
    // ones are made, so a name cannot be deleted twice. The new token tells
    // every texture and mesh to upload again.
    state_.reset();
    // Building calls GL, so the new context must be current by now.
    state_ = std::make_unique<State>();
    if (!state_->Build())
        Log::Error(Tag, "the shaders cannot be built again after the graphics context was lost");
}

void GlesRenderer::BeginFrame(int width, int height)
{
    SetScreenSize(width, height);
    state_->Bind(nullptr, width, height);
    // glClear skips the depth buffer while depth writes are masked, so the mask is opened first.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlesRenderer::DrawCamera(const CameraPass& pass)
{
    state_->Bind(pass.target, ScreenWidth(), ScreenHeight());
    // Without a clear colour the depth is kept too, and this pass is tested against what earlier
    // passes drew.
    if (pass.clearColour) {
        const glm::vec4& c = *pass.clearColour;
        glClearColor(c.r, c.g, c.b, c.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (pass.background)
        state_->DrawBackground(*pass.background, pass.backgroundUv);
    // Render targets have no depth buffer: their meshes draw in order.
    if (pass.target)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    // Comes after the background, which goes through Overlay and leaves that program in use.
    glUseProgram(state_->mesh.id);
    glUniform1i(state_->mesh.mainTex, 0);
    // Leftmost in the product, so it mirrors y last, after projection. It goes together with the
    // swapped winding in Bind.
    const glm::mat4 flip = state_->surface.flipped ? glm::scale(glm::mat4(1.0f), {1.0f, -1.0f, 1.0f}) : glm::mat4(1.0f);
    const glm::mat4 viewProjection = flip * pass.projection * pass.view;
    // Draws run in list order with no sorting here, so the order of transparent meshes is up to
    // whoever fills the pass.
    for (const MeshDraw& draw : pass.draws)
        state_->DrawMesh(draw, viewProjection);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void GlesRenderer::DrawOverlay(const DrawList& list, RenderTarget* target)
{
    state_->Bind(target, ScreenWidth(), ScreenHeight());
    state_->Overlay(list);
}

void GlesRenderer::EndFrame()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A fault that repeats every frame is reported once, not sixty times a second.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR && error != state_->lastError)
        Log::Warning(Tag, "GL error " + std::to_string(error) + " in this frame");
    // Stored even when there was no error, so a fault that returns after a good frame is logged
    // again.
    state_->lastError = error;
}

Bitmap GlesRenderer::ReadScreen()
{
    Bitmap image(ScreenWidth(), ScreenHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.Width(), image.Height(), GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    // GL hands over the bottom row first, while a Bitmap starts at the top.
    image.FlipRows();
    return image;
}

Bitmap GlesRenderer::ReadTarget(RenderTarget& target)
{
    Bitmap image(target.Width(), target.Height());
    // No row flip is needed afterwards: targets are drawn upside down, so the first row read is
    // already the top of the picture.
    glBindFramebuffer(GL_FRAMEBUFFER, PrepareFramebuffer(target, state_->context));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.Width(), image.Height(), GL_RGBA, GL_UNSIGNED_BYTE, image.Data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.StoreReadBack(image);
    return image;
}

} // namespace pagelift
