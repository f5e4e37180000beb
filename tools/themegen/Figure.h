#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace pagelift::themegen {

// Positions on a colouring page are in page heights from its top-left
// corner: x runs 0 to PageAspect, y runs 0 to 1 downwards.
inline constexpr float PageAspect = 297.0f / 210.0f; // A4, landscape

// A bone of the figure's skeleton: where it turns, and how it moves in the
// two clips (degrees about the axis through the page).
struct Bone {
    std::string name;
    int parent = -1;
    glm::vec2 pivot;
    float idleSwing = 0.0f;
    float moveSwing = 0.0f;
    float phase = 0.0f; // in turns
};

// One flat piece of the model, cut out along an outline drawn on the page
// and moved by one bone. Depth places it in front of or behind the body.
struct Part {
    std::vector<glm::vec2> outline; // a star-shaped polygon, counter-clockwise on screen not required
    int bone = 0;
    float depth = 0.0f;
    float thickness = 0.1f;
};

// Extra lines inside the figure that only the page shows (eyes, patterns).
struct Detail {
    std::vector<glm::vec2> points;
    bool closed = true;
};

struct Figure {
    std::string name;
    float ground = 0.86f; // the page y of the figure's feet
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<Detail> details;
    // How far the whole figure rises on each step of the move clip.
    float bounce = 0.02f;
};

std::vector<glm::vec2> Ellipse(glm::vec2 centre, glm::vec2 radius, float turnDegrees = 0.0f, int corners = 40);
std::vector<glm::vec2> Bar(glm::vec2 from, glm::vec2 to, float width);

// The sample figures: "dog", "cat", "sea turtle", "rabbit", "duck".
Figure MakeFigure(const std::string& name);

} // namespace pagelift::themegen
