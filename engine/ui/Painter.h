#pragma once

#include "engine/gfx/DrawList.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

namespace pagelift {

class Texture;

// What a graphic draws with: the frame's draw list, the matrix from the
// element's space to screen pixels, its rectangle, the alpha of the groups
// above it, and how many screen pixels one of its units covers.
struct Painter {
    DrawList& list;
    glm::mat4 toScreen;
    RectTransform::Rect rect;
    float alpha = 1.0f;
    float pixelScale = 1.0f;

    glm::vec2 ToScreen(glm::vec2 local) const { return glm::vec2(toScreen * glm::vec4(local, 0.0f, 1.0f)); }

    // A rectangle of the element's space, with the texture's top-left at the
    // rectangle's top-left.
    void AddRect(const RectTransform::Rect& area, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& colour,
        const Texture* texture) const;

    Rgba8 Colour(const glm::vec4& colour) const;
};

} // namespace pagelift
