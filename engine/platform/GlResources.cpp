/*
 * Mirrors textures and meshes into GL objects and builds shader programs. Each texture or mesh
 * carries a slot that owns its GL object and notes the revision last uploaded; the Prepare
 * functions fetch that object, remake it if it belongs to another context, and upload only when
 * the revision differs. The calls need the context that the token stands for to be current.
 */
#include "engine/platform/GlResources.h"

#include "engine/core/Log.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/platform/GlShaders.h"

#include <string>
#include <vector>

namespace pagelift {

namespace {

constexpr const char* Tag = "GlesRenderer";

template <typename T>
T& SlotObject(std::shared_ptr<void>& slot, const ContextToken& context)
{
    // The slot has no type of its own, so this cast holds only while a given slot is used with one
    // T: GlTexture for textures, GlMesh for meshes.
    auto* object = static_cast<T*>(slot.get());
    // A slot filled under another context (a renderer made again) is remade.
    if (!object || object->context.lock() != context) {
        auto fresh = std::make_shared<T>();
        fresh->context = context;
        // Taken before the move below empties `fresh`. The shared_ptr<void> keeps the deleter of
        // T, so the right destructor still runs.
        object = fresh.get();
        slot = std::move(fresh);
    }
    return *object;
}

template <typename T>
void Upload(GLuint buffer, GLenum kind, const std::vector<T>& data)
{
    glBindBuffer(kind, buffer);
    glBufferData(kind, GLsizeiptr(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
}

// A joint index past the shader's palette would read outside its uniform
// block: such a model (bad data from an archive) is drawn unskinned.
bool JointsInRange(const Mesh& mesh)
{
    for (const glm::u16vec4& joints : mesh.joints) {
        // With a palette of 128, joint 127 passes and joint 128 fails. One bad joint turns
        // skinning off for the whole mesh.
        if (glm::any(glm::greaterThanEqual(joints, glm::u16vec4(glsl::MaxJoints)))) {
            Log::Warning(Tag, "mesh " + mesh.name + " names joints past " + std::to_string(glsl::MaxJoints)
                + ": drawn without skinning");
            return false;
        }
    }
    return true;
}

GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        Log::Error(Tag, std::string("shader does not compile: ") + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlTexture::~GlTexture()
{
    // GL names mean something only within their context; deleting them under a later one could hit
    // unrelated objects that got the same numbers.
    if (context.expired())
        return;
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (texture)
        glDeleteTextures(1, &texture);
}

GlMesh::~GlMesh()
{
    if (context.expired())
        return;
    glDeleteBuffers(6, buffers);
    glDeleteVertexArrays(1, &vertexArray);
}

GlTexture& PrepareTexture(const Texture& texture, const ContextToken& context)
{
    Texture::BackendSlot& slot = texture.Backend();
    auto& gl = SlotObject<GlTexture>(slot.object, context);
    // The revision lives in the slot and outlasts a remade object, so it may match although
    // nothing was uploaded yet; the zero name catches that case.
    if (gl.texture != 0 && slot.revision == texture.Revision())
        return gl;
    if (!gl.texture)
        glGenTextures(1, &gl.texture);
    glBindTexture(GL_TEXTURE_2D, gl.texture);
    const GLint filter = texture.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Only level 0 is uploaded, so the minifying filter must be one without mipmaps; GL's default
    // would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const Bitmap& pixels = texture.Pixels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.Width(), pixels.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
        pixels.Empty() ? nullptr : pixels.Data());
    gl.width = pixels.Width();
    gl.height = pixels.Height();
    slot.revision = texture.Revision();
    return gl;
}

GLuint PrepareFramebuffer(const Texture& target, const ContextToken& context)
{
    GlTexture& gl = PrepareTexture(target, context);
    if (!gl.framebuffer)
        glGenFramebuffers(1, &gl.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    // Attached again on each call, and the framebuffer stays bound on return. An incomplete target
    // is only logged, and its name is returned all the same.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error(Tag, "render target " + target.name + " is incomplete");
    return gl.framebuffer;
}

GlMesh& PrepareMesh(const Mesh& mesh, const ContextToken& context)
{
    Mesh::BackendSlot& slot = mesh.Backend();
    auto& gl = SlotObject<GlMesh>(slot.object, context);
    if (gl.vertexArray != 0 && slot.revision == mesh.Revision())
        return gl;
    if (!gl.vertexArray) {
        glGenVertexArrays(1, &gl.vertexArray);
        glGenBuffers(6, gl.buffers);
    }
    glBindVertexArray(gl.vertexArray);
    const std::size_t count = mesh.positions.size();
    auto attribute = [&](GLuint index, GLuint buffer, GLint size, bool present, auto upload) {
        if (!present) {
            glDisableVertexAttribArray(index);
            return;
        }
        // The upload must come first: the pointer calls below record whichever GL_ARRAY_BUFFER is
        // bound at that moment.
        upload(buffer);
        glEnableVertexAttribArray(index);
        // The shader declares the joints as uvec4, which needs the integer form of the call; the
        // other attributes are floats.
        if (index == 3)
            glVertexAttribIPointer(index, size, GL_UNSIGNED_SHORT, 0, nullptr);
        else
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    attribute(0, gl.buffers[0], 3, true, [&](GLuint b) { Upload(b, GL_ARRAY_BUFFER, mesh.positions); });
    // An optional array counts only with one entry per position, since a shorter one would be read
    // past its end. A disabled attribute reads the constant set in DrawMesh.
    attribute(1, gl.buffers[1], 2, mesh.uvs.size() == count, [&](GLuint b) { Upload(b, GL_ARRAY_BUFFER, mesh.uvs); });
    attribute(2, gl.buffers[2], 4, mesh.colours.size() == count,
        [&](GLuint b) { Upload(b, GL_ARRAY_BUFFER, mesh.colours); });
    gl.skinned = mesh.IsSkinned() && mesh.weights.size() == count && JointsInRange(mesh);
    attribute(3, gl.buffers[3], 4, gl.skinned, [&](GLuint b) { Upload(b, GL_ARRAY_BUFFER, mesh.joints); });
    attribute(4, gl.buffers[4], 4, gl.skinned, [&](GLuint b) { Upload(b, GL_ARRAY_BUFFER, mesh.weights); });
    // The vertex array remembers its element buffer, so this upload has to happen before the array
    // is unbound.
    Upload(gl.buffers[5], GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBindVertexArray(0);
    gl.indexCount = GLsizei(mesh.indices.size());
    gl.vertexCount = GLsizei(count);
    slot.revision = mesh.Revision();
    return gl;
}

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource)
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        // Either name may be 0, which GL ignores, so the shader that did compile is freed without
        // a further test.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        Log::Error(Tag, std::string("program does not link: ") + text);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace pagelift
