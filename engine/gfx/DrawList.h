#pragma once

#include "engine/gfx/Bitmap.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace pagelift {

class Texture;

// Screen-space triangles for the interface and the overlay, in pixels with
// the origin at the top-left. Each command draws a run of indices with one
// texture (none means plain white) inside a clip rectangle.
class DrawList {
public:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        Rgba8 colour;
    };

    struct ClipRect {
        float x0, y0, x1, y1;
    };

    struct Command {
        const Texture* texture = nullptr;
        ClipRect clip {};
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    void Clear();

    // Everything added after a push is cut to the rectangle (intersected with
    // the one in force) until the matching pop.
    void PushClip(ClipRect clip);
    void PopClip();
    ClipRect CurrentClip() const;

    // A quad with corners in order top-left, top-right, bottom-right,
    // bottom-left and texture coordinates spanning uvMin to uvMax.
    void AddQuad(const glm::vec2 corners[4], glm::vec2 uvMin, glm::vec2 uvMax, Rgba8 colour,
        const Texture* texture);

    // Raw triangles (the overlay's own data): vertices once, returning the
    // index of the first, then runs of indices relative to a base vertex.
    std::uint32_t AddVertices(const Vertex* vertices, std::size_t count);
    void AddIndices(std::uint32_t base, const std::uint32_t* indices, std::size_t count, const Texture* texture,
        ClipRect clip);

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<Command>& Commands() const { return commands_; }

private:
    Command& CommandFor(const Texture* texture, ClipRect clip);

    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Command> commands_;
    std::vector<ClipRect> clips_;
};

} // namespace pagelift
