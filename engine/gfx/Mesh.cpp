/*
 * Builds a quad from two triangles that run counter-clockwise seen from +Z, sharing the diagonal
 * from corner 0 to 2.
 */
#include "engine/gfx/Mesh.h"

namespace pagelift {

std::shared_ptr<Mesh> Mesh::Quad(float width, float height)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Quad";
    const float x = width * 0.5f, y = height * 0.5f;
    mesh->positions = {{-x, -y, 0.0f}, {x, -y, 0.0f}, {x, y, 0.0f}, {-x, y, 0.0f}};
    mesh->normals.assign(4, {0.0f, 0.0f, 1.0f});
    // Corners start at the bottom left, where v is 1 because v grows downwards.
    mesh->uvs = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

} // namespace pagelift
