/*
 * Collects triangles into shared vertex and index arrays, split into commands wherever the texture
 * or clip rectangle changes. AddQuad takes its clip from the stack that PushClip and PopClip
 * maintain, while AddIndices is given one and ignores the stack. Both get their command from
 * CommandFor before they append indices, then raise its count by the number appended.
 */
#include "engine/gfx/DrawList.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace pagelift {

namespace {

constexpr float Unbounded = std::numeric_limits<float>::max();

bool SameClip(const DrawList::ClipRect& a, const DrawList::ClipRect& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

} // namespace

void DrawList::Clear()
{
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
}

void DrawList::PushClip(ClipRect clip)
{
    const ClipRect outer = CurrentClip();
    // Pushing 50..200 inside 0..100 leaves 50..100. Rectangles that don't overlap give an inverted
    // or empty result, which AddQuad tests for.
    clips_.push_back({std::max(clip.x0, outer.x0), std::max(clip.y0, outer.y0), std::min(clip.x1, outer.x1),
        std::min(clip.y1, outer.y1)});
}

void DrawList::PopClip()
{
    assert(!clips_.empty() && "PopClip without PushClip");
    clips_.pop_back();
}

DrawList::ClipRect DrawList::CurrentClip() const
{
    return clips_.empty() ? ClipRect {-Unbounded, -Unbounded, Unbounded, Unbounded} : clips_.back();
}

DrawList::Command& DrawList::CommandFor(const Texture* texture, ClipRect clip)
{
    // Consecutive draws with the same state share one command, so a panel of
    // plain widgets costs a handful of draw calls.
    if (commands_.empty() || commands_.back().texture != texture || !SameClip(commands_.back().clip, clip))
        commands_.push_back({texture, clip, std::uint32_t(indices_.size()), 0});
    // Only the last command is considered, so textures A, B, A make three commands and the draw
    // order holds. The reference is good until the next command is added. A new command starts at
    // the current end of indices_, so the caller must not have appended its indices yet.
    return commands_.back();
}

void DrawList::AddQuad(const glm::vec2 corners[4], glm::vec2 uvMin, glm::vec2 uvMax, Rgba8 colour,
    const Texture* texture)
{
    const ClipRect clip = CurrentClip();
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0)
        return;
    Command& command = CommandFor(texture, clip);
    const auto base = std::uint32_t(vertices_.size());
    vertices_.push_back({corners[0], {uvMin.x, uvMin.y}, colour});
    vertices_.push_back({corners[1], {uvMax.x, uvMin.y}, colour});
    vertices_.push_back({corners[2], {uvMax.x, uvMax.y}, colour});
    vertices_.push_back({corners[3], {uvMin.x, uvMax.y}, colour});
    // Two triangles share the diagonal from corner 0 to corner 2. With base 8 the indices are 8,
    // 9, 10 and 8, 10, 11.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
    command.indexCount += 6;
}

std::uint32_t DrawList::AddVertices(const Vertex* vertices, std::size_t count)
{
    // Taken before the insert, this is the index of the first new vertex, which the caller passes
    // to AddIndices as base.
    const auto base = std::uint32_t(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    return base;
}

void DrawList::AddIndices(std::uint32_t base, const std::uint32_t* indices, std::size_t count, const Texture* texture,
    ClipRect clip)
{
    Command& command = CommandFor(texture, clip);
    for (std::size_t i = 0; i < count; ++i)
        indices_.push_back(base + indices[i]);
    command.indexCount += std::uint32_t(count);
}

} // namespace pagelift
