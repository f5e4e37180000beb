/*
 * Draws icons and a backdrop pixel by pixel from signed distances, which are negative inside a
 * shape and positive outside. The shape helpers return such distances, GlyphDistance combines them
 * into one glyph, and Soft turns a distance into coverage with an edge one pixel wide. Round and
 * Backdrop blend colours by that coverage, and Finish wraps the bitmap in a texture and sprite.
 * Both keep their results in static storage, so a repeated request returns the same sprite.
 */
#include "src/scenes/MenuIcons.h"

#include "engine/gfx/Bitmap.h"
#include "engine/gfx/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace pagelift {

namespace {

// Coverage helpers work in units of the picture's side, y up, centre 0.
float Soft(float distance, float pixel) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); }

// Distance to a stroke with round ends. Clamping t keeps the nearest point between a and b, and
// width is half the stroke's thickness. The end points must differ, or the division by dot(ab, ab)
// is 0 / 0.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width)
{
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - width;
}

// The first term measures outside the box and the second inside. At the centre of a box with half
// size 0.045 x 0.06, q is (-0.045, -0.06), so the result is 0 - 0.045 = -0.045.
float Box(glm::vec2 p, glm::vec2 centre, glm::vec2 half)
{
    const glm::vec2 q = glm::abs(p - centre) - half;
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f);
}

float Disc(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// A filled triangle with its corners in clockwise order: the largest signed
// distance to its three edges, negative inside.
float Triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    // The cross product is positive to the left of the edge. With counter-clockwise corners no
    // point would be negative for all three edges, and the triangle would vanish.
    auto edge = [&](glm::vec2 from, glm::vec2 to) {
        const glm::vec2 d = glm::normalize(to - from);
        return (p - from).y * d.x - (p - from).x * d.y;
    };
    return std::max({ edge(a, b), edge(b, c), edge(c, a) });
}

// A ring section that opens to the right, since the angle is measured from the positive x axis.
// With halfAngle 0.9 it reaches about 52 degrees up and down; beyond that the result is 1, far
// enough to count as empty.
float Arc(glm::vec2 p, glm::vec2 centre, float radius, float width, float halfAngle)
{
    const glm::vec2 q = p - centre;
    if (std::abs(std::atan2(q.y, q.x)) > halfAngle)
        return 1.0f;
    return std::abs(glm::length(q) - radius) - width;
}

// Joins parts with min, which gives their union, and intersects them with max. Coordinates run
// from -0.5 to 0.5 with y up.
float GlyphDistance(MenuIcons::Glyph glyph, glm::vec2 p)
{
    using Glyph = MenuIcons::Glyph;
    switch (glyph) {
    case Glyph::Play:
        return Triangle(p, { -0.1f, 0.17f }, { 0.19f, 0.0f }, { -0.1f, -0.17f });
    case Glyph::Themes: {
        float d = 1.0f;
        // Taking 0.015 off the distance rounds the corners and grows each square to a half size of
        // 0.08, which leaves a gap of 0.02 between neighbours.
        for (float x : { -0.09f, 0.09f })
            for (float y : { -0.09f, 0.09f })
                d = std::min(d, Box(p, { x, y }, { 0.065f, 0.065f }) - 0.015f);
        return d;
    }
    case Glyph::Info:
        return std::min(Disc(p, { 0.0f, 0.14f }, 0.04f), Segment(p, { 0.0f, -0.16f }, { 0.0f, 0.04f }, 0.035f));
    case Glyph::Sound:
        return std::min({ Box(p, { -0.14f, 0.0f }, { 0.045f, 0.06f }),
            Triangle(p, { -0.14f, 0.0f }, { -0.02f, 0.15f }, { -0.02f, -0.15f }),
            Arc(p, { -0.02f, 0.0f }, 0.09f, 0.02f, 0.9f), Arc(p, { -0.02f, 0.0f }, 0.17f, 0.02f, 0.9f) });
    case Glyph::Back:
        return std::min(Segment(p, { -0.14f, 0.0f }, { 0.15f, 0.0f }, 0.035f),
            std::min(Segment(p, { -0.14f, 0.0f }, { -0.02f, 0.12f }, 0.035f),
                Segment(p, { -0.14f, 0.0f }, { -0.02f, -0.12f }, 0.035f)));
    case Glyph::Eye:
        // The max of the two discs is the lens where they overlap, reaching 0.2 - 0.12 = 0.08 up
        // and down. Taking abs and subtracting 0.025 keeps only its outline, and the small disc
        // adds the pupil.
        return std::min(std::abs(std::max(Disc(p, { 0.0f, -0.12f }, 0.2f), Disc(p, { 0.0f, 0.12f }, 0.2f))) - 0.025f,
            Disc(p, { 0.0f, 0.0f }, 0.055f));
    }
    return 1.0f;
}

// Clamps before scaling, so 1.2 becomes 255 instead of wrapping round in the byte; 0.5 gives
// 127.5, which rounds to 128.
std::uint8_t Channel(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

SpritePtr Finish(Bitmap pixels, const char* name)
{
    auto texture = std::make_shared<Texture>(std::move(pixels));
    texture->name = name;
    return Sprite::Create(std::move(texture), name);
}

} // namespace

SpritePtr MenuIcons::Round(Glyph glyph, glm::vec4 colour, int side)
{
    using Key = std::tuple<int, float, float, float, float, int>;
    static std::map<Key, SpritePtr> made;
    // Every input that affects the pixels is part of the key. Colours compare exactly, so even a
    // tiny difference makes a new picture.
    const Key key { int(glyph), colour.r, colour.g, colour.b, colour.a, side };
    if (auto found = made.find(key); found != made.end())
        return found->second;
    Bitmap pixels(side, side);
    const float pixel = 1.0f / float(side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Samples the pixel's centre and flips y, since row 0 is the top. With side 192 the
            // first pixel lies at about (-0.497, 0.497).
            const glm::vec2 p { (float(x) + 0.5f) * pixel - 0.5f, 0.5f - (float(y) + 0.5f) * pixel };
            // The radius stops one pixel short of the border, so the soft rim fits inside the
            // bitmap.
            const float inside = Soft(Disc(p, { 0.0f, 0.0f }, 0.5f - pixel), pixel);
            const float white = Soft(GlyphDistance(glyph, p), pixel);
            // The glyph changes only the colour; alpha comes from the disc alone, so a translucent
            // colour makes the glyph equally translucent.
            const glm::vec3 rgb = glm::mix(glm::vec3(colour), glm::vec3(1.0f), white);
            pixels.Set(x, y, { Channel(rgb.r), Channel(rgb.g), Channel(rgb.b), Channel(colour.a * inside) });
        }
    }
    return made[key] = Finish(std::move(pixels), "icon");
}

SpritePtr MenuIcons::Backdrop()
{
    static SpritePtr made;
    if (made)
        return made;
    const int width = 480;
    const int height = 270;
    const glm::vec3 sky { 0.80f, 0.89f, 0.98f };
    const glm::vec3 paper { 0.99f, 0.97f, 0.93f };
    struct Spot {
        glm::vec2 centre;
        float radius;
        glm::vec3 colour;
    };
    const std::array<Spot, 4> spots { {
        { { 0.08f, 0.15f }, 0.22f, { 0.99f, 0.86f, 0.62f } },
        { { 0.92f, 0.2f }, 0.16f, { 0.78f, 0.93f, 0.80f } },
        { { 0.85f, 0.95f }, 0.25f, { 0.98f, 0.80f, 0.82f } },
        { { 0.2f, 0.9f }, 0.12f, { 0.86f, 0.84f, 0.98f } },
    } };
    Bitmap pixels(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const glm::vec2 uv { (float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height) };
            glm::vec3 rgb = glm::mix(sky, paper, uv.y);
            for (const Spot& spot : spots) {
                // Stretches x by the picture's aspect ratio, so the spots come out round and their
                // radii count in picture heights.
                const glm::vec2 d = (uv - spot.centre) * glm::vec2(16.0f / 9.0f, 1.0f);
                // Cover rises from 0 to 1 over 1/400 of the height, about 0.7 of a pixel at 270
                // rows, which smooths the rim.
                const float cover = std::clamp((spot.radius - glm::length(d)) * 400.0f, 0.0f, 1.0f);
                rgb = glm::mix(rgb, spot.colour, 0.7f * cover);
            }
            pixels.Set(x, y, { Channel(rgb.r), Channel(rgb.g), Channel(rgb.b), 255 });
        }
    }
    return made = Finish(std::move(pixels), "backdrop");
}

} // namespace pagelift
