/*
 * Draws interface pictures pixel by pixel on the processor and wraps each in a texture and a
 * sprite. Rounded and Badge work alike: they measure each pixel centre from the middle, get the
 * shape's coverage for alpha and the mark's coverage for a blend of colours, and hand the bitmap
 * to Finish. Nothing is cached here, so callers that want to share a picture must keep it.
 */
#include "src/scenes/Pictures.h"

#include "engine/gfx/Bitmap.h"
#include "engine/gfx/Texture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pagelift {

namespace {

// Coverage of a rounded rectangle at a pixel centre, softened over a pixel.
float RoundedCoverage(glm::vec2 p, glm::vec2 half, float radius)
{
    // A signed distance, negative inside. For half 48 and radius 24, the point (47.5, 0.5) gives q
    // = (23.5, -23.5) and 23.5 - 24 = -0.5, so full coverage; the corner (47.5, 47.5) gives 33.2 -
    // 24 = 9.2, so none.
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(radius);
    const float outside = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

// Clamping t keeps the nearest point on the segment, which gives strokes round ends. The ends must
// differ, or the division is by zero.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b)
{
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Coverage of the mark at a point given in units of the shorter side
// (-0.5..0.5 around the middle).
float MarkCoverage(Pictures::Mark mark, glm::vec2 u, float pixel)
{
    // Half the thickness of a stroke: the line reaches 0.07 to each side, and coverage is 0.5
    // exactly on its edge. Strokes are joined with max, so crossings don't add up.
    const float width = 0.07f;
    auto stroke = [&](glm::vec2 a, glm::vec2 b) { return std::clamp((width - SegmentDistance(u, a, b)) / pixel + 0.5f, 0.0f, 1.0f); };
    switch (mark) {
    case Pictures::Mark::None:
        return 0.0f;
    case Pictures::Mark::Check:
        return std::max(stroke({-0.22f, 0.02f}, {-0.06f, -0.16f}), stroke({-0.06f, -0.16f}, {0.24f, 0.18f}));
    case Pictures::Mark::Cross:
        return std::max(stroke({-0.18f, -0.18f}, {0.18f, 0.18f}), stroke({-0.18f, 0.18f}, {0.18f, -0.18f}));
    case Pictures::Mark::Star: {
        float best = 0.0f;
        for (int i = 0; i < 5; ++i) {
            // Five points 72 degrees apart, starting at the top; each is joined to the one 144
            // degrees on, two points further, which draws a star in five lines.
            const float a = 1.5708f + float(i) * 1.2566f;
            const float b = a + 2.5133f;
            best = std::max(best, stroke(0.25f * glm::vec2(std::cos(a), std::sin(a)), 0.25f * glm::vec2(std::cos(b), std::sin(b))));
        }
        return best;
    }
    case Pictures::Mark::NoSignal: {
        float bars = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float x = -0.16f + float(i) * 0.16f;
            // The bars stand on -0.2 and end at -0.08, 0.04 and 0.16; the slash is laid over them
            // afterwards.
            bars = std::max(bars, stroke({x, -0.2f}, {x, -0.2f + 0.12f * float(i + 1)}));
        }
        return std::max(bars, stroke({-0.26f, 0.26f}, {0.26f, -0.26f}));
    }
    }
    return 0.0f;
}

std::uint8_t Channel(float value)
{
    // Clamped first, so the result fits a byte; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SpritePtr Finish(Bitmap pixels, const char* name)
{
    auto texture = std::make_shared<Texture>(std::move(pixels));
    texture->name = name;
    return Sprite::Create(std::move(texture), name);
}

} // namespace

SpritePtr Pictures::Rounded(glm::ivec2 size, float radius, glm::vec4 colour, Mark mark)
{
    Bitmap pixels(size.x, size.y);
    const glm::vec2 half = glm::vec2(size) * 0.5f;
    const float shorter = float(std::min(size.x, size.y));
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const glm::vec2 p = glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - half;
            const float inside = RoundedCoverage(p, half, radius);
            // Rows run downwards but marks are drawn with y up, hence the minus.
            const float white = MarkCoverage(mark, glm::vec2(p.x, -p.y) / shorter, 1.0f / shorter);
            const glm::vec3 rgb = glm::mix(glm::vec3(colour), glm::vec3(1.0f), white);
            // The colour is written even where alpha is 0, so smoothing at the edge blends in no
            // foreign colour. The mark changes colour only and can't reach past the shape.
            pixels.Set(x, y, { Channel(rgb.r), Channel(rgb.g), Channel(rgb.b), Channel(colour.a * inside) });
        }
    }
    return Finish(std::move(pixels), "rounded");
}

SpritePtr Pictures::Badge(glm::vec4 top, glm::vec4 bottom, Mark mark)
{
    const int side = 96;
    Bitmap pixels(side, side);
    const glm::vec2 half(side * 0.5f);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const glm::vec2 p = glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - half;
            // A disc of radius 48 - 2 = 46, which leaves a clear margin of two pixels.
            const float inside = std::clamp(half.x - 2.0f - glm::length(p) + 0.5f, 0.0f, 1.0f);
            const glm::vec4 band = y < side / 2 ? top : bottom;
            const float white = MarkCoverage(mark, glm::vec2(p.x, -p.y) / float(side), 1.0f / float(side));
            const glm::vec3 rgb = glm::mix(glm::vec3(band), glm::vec3(1.0f, 0.85f, 0.1f), white);
            pixels.Set(x, y, { Channel(rgb.r), Channel(rgb.g), Channel(rgb.b), Channel(inside) });
        }
    }
    return Finish(std::move(pixels), "badge");
}

} // namespace pagelift
