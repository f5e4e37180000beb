#pragma once

#include "engine/gfx/Texture.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>

namespace pagelift {

class DrawList;
class Input;

// Dear ImGui drawn through our renderer: each frame takes the input, runs
// the drawing code (the components' OnGUI) and turns ImGui's triangles into
// a draw list. Its font is DejaVu Sans with the Vietnamese letters. One
// overlay at a time: it owns ImGui's context.
class ImGuiOverlay {
public:
    ImGuiOverlay();
    ~ImGuiOverlay();
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    void Frame(const Input& input, glm::vec2 screenSize, float deltaTime, const std::function<void()>& draw,
        DrawList& out);

    // Whether a screen point lies on a window the overlay drew in its last
    // frame (the interface below should not take a press there).
    bool Covers(glm::vec2 point) const;

private:
    void FeedInput(const Input& input, glm::vec2 screenSize, float deltaTime);
    void Convert(DrawList& out) const;

    struct Context;
    std::unique_ptr<Context> context_;
    TexturePtr fontAtlas_;
    bool releasePending_ = false;
};

} // namespace pagelift
