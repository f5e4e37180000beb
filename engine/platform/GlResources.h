#pragma once

// GL objects behind the renderer's textures and meshes; private to the GL ES
// backend. Each holds a weak token of its context, so one that outlives the
// renderer lets go without calling GL on a context that is gone.
#include <GLES3/gl3.h>

#include <memory>

namespace pagelift {

class Mesh;
class Texture;

using ContextToken = std::shared_ptr<int>;

struct GlTexture {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    std::weak_ptr<int> context;
    ~GlTexture();
};

struct GlMesh {
    GLuint vertexArray = 0;
    GLuint buffers[6] {};
    GLsizei indexCount = 0;
    GLsizei vertexCount = 0;
    bool skinned = false;
    std::weak_ptr<int> context;
    ~GlMesh();
};

// Uploads on first use and whenever the texture's revision moved; makes the
// framebuffer of a render target on first bind.
GlTexture& PrepareTexture(const Texture& texture, const ContextToken& context);
GLuint PrepareFramebuffer(const Texture& target, const ContextToken& context);
GlMesh& PrepareMesh(const Mesh& mesh, const ContextToken& context);

// Compiles and links a program; 0 and a log line on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource);

} // namespace pagelift
