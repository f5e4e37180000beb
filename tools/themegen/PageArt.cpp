/*
 * Draws a figure's line-art page, colours it in and scales it down. DrawPage lays down the frame,
 * sky and ground first, covers them with the figure's pieces from back to front, and adds the
 * details last. Lengths stay in page heights until Pixels turns them into pixel positions. OpenCV
 * draws straight into a Bitmap's memory through AsMat, so the bitmap itself is the result.
 */
#include "tools/themegen/PageArt.h"

#include "engine/ar/ColouringPage.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

namespace pagelift::themegen {

namespace {

const cv::Scalar Ink(20, 20, 20, 255);

// A small generator of our own: the standard distributions may give other
// numbers on another library, and pages must be the same everywhere.
class Dice {
public:
    // Unsigned arithmetic wraps, so any seed works, and the same seed repeats the same sequence.
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1u) { }
    float Unit()
    {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including
        // 1.
        return static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    float Between(float low, float high) { return low + (high - low) * Unit(); }

private:
    std::uint32_t state_;
};

// One page height is scale pixels in both directions: at 1240, a y of 0.5 lands on row 620.
std::vector<cv::Point> Pixels(const std::vector<glm::vec2>& points, float scale)
{
    std::vector<cv::Point> out;
    for (const glm::vec2& p : points)
        out.emplace_back(static_cast<int>(std::lround(p.x * scale)), static_cast<int>(std::lround(p.y * scale)));
    return out;
}

void Outline(cv::Mat& page, const std::vector<glm::vec2>& points, float scale, int thickness, bool closed = true)
{
    std::vector<std::vector<cv::Point>> lines {Pixels(points, scale)};
    cv::polylines(page, lines, closed, Ink, thickness, cv::LINE_AA);
}

// The order of the dice calls is part of the picture: one extra draw shifts the random values
// after it. Lines may run behind the figure, whose white pieces cover them later.
void DrawSurroundings(cv::Mat& page, const Figure& figure, float scale, int thickness, Dice& dice)
{
    int w = page.cols, h = page.rows;
    int margin = h / 30;
    cv::rectangle(page, {margin, margin}, {w - margin, h - margin}, Ink, thickness + 2, cv::LINE_AA);
    cv::rectangle(page, {margin * 2, margin * 2}, {w - margin * 2, h - margin * 2}, Ink, thickness, cv::LINE_AA);
    // The sun with its rays, top left.
    glm::vec2 sun {0.22f, 0.20f};
    Outline(page, Ellipse(sun, {0.07f, 0.07f}), scale, thickness);
    for (int i = 0; i < 12; ++i) {
        float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 12.0f;
        glm::vec2 dir {std::cos(a), std::sin(a)};
        Outline(page, {sun + dir * 0.09f, sun + dir * (i % 2 ? 0.12f : 0.14f)}, scale, thickness, false);
    }
    // Clouds made of overlapping puffs.
    for (glm::vec2 cloud : {glm::vec2 {0.55f, 0.14f}, glm::vec2 {1.12f, 0.17f}}) {
        for (int i = 0; i < 4; ++i)
            Outline(page, Ellipse(cloud + glm::vec2 {0.05f * static_cast<float>(i), (i % 2) * -0.02f}, {0.045f, 0.035f}), scale, thickness);
    }
    // Stars scattered over the upper sky.
    for (int i = 0; i < 9; ++i) {
        glm::vec2 c {dice.Between(0.35f, 1.30f), dice.Between(0.07f, 0.27f)};
        float r = dice.Between(0.012f, 0.025f);
        std::vector<glm::vec2> star;
        for (int k = 0; k < 10; ++k) {
            // Corners alternate between the outer radius and 0.45 of it, 36 degrees apart. The
            // jitter is at most 0.3 radians, about 17 degrees, so they keep their order round the
            // centre.
            float a = std::numbers::pi_v<float> * static_cast<float>(k) / 5.0f + dice.Between(0.0f, 0.3f);
            star.push_back(c + glm::vec2 {std::cos(a), std::sin(a)} * (k % 2 ? r * 0.45f : r));
        }
        Outline(page, star, scale, thickness - 1);
    }
    // The ground line with grass tufts and flowers.
    float ground = figure.ground + 0.01f;
    Outline(page, {{0.07f, ground}, {PageAspect - 0.07f, ground}}, scale, thickness, false);
    for (float x = 0.10f; x < PageAspect - 0.1f; x += dice.Between(0.05f, 0.09f)) {
        float tall = dice.Between(0.02f, 0.04f);
        Outline(page, {{x, ground}, {x + 0.01f, ground - tall}, {x + 0.02f, ground}}, scale, thickness - 1, false);
    }
    for (glm::vec2 flower : {glm::vec2 {0.15f, 0.78f}, glm::vec2 {1.28f, 0.76f}, glm::vec2 {1.22f, 0.60f}}) {
        Outline(page, {flower + glm::vec2 {0, 0.02f}, {flower.x, ground}}, scale, thickness - 1, false);
        Outline(page, Ellipse(flower, {0.015f, 0.015f}), scale, thickness - 1);
        for (int k = 0; k < 6; ++k) {
            float a = std::numbers::pi_v<float> * static_cast<float>(k) / 3.0f;
            Outline(page, Ellipse(flower + glm::vec2 {std::cos(a), std::sin(a)} * 0.03f, {0.016f, 0.01f}, glm::degrees(a)), scale, thickness - 1);
        }
    }
    // Pebbles below the ground line.
    for (int i = 0; i < 14; ++i)
        Outline(page, Ellipse({dice.Between(0.12f, 1.30f), dice.Between(ground + 0.03f, 0.93f)}, {dice.Between(0.01f, 0.03f), dice.Between(0.008f, 0.015f)}, dice.Between(0.0f, 180.0f), 16), scale, thickness - 1);
}

// Wraps the bitmap's pixels without copying, so the bitmap must outlive the Mat. The const_cast
// lets a const image in; such a Mat may only be read from, as Shrink does with its source.
cv::Mat AsMat(const Bitmap& image)
{
    return cv::Mat(image.Height(), image.Width(), CV_8UC4, const_cast<std::uint8_t*>(image.Data()));
}

} // namespace

Bitmap DrawPage(const Figure& figure, int height, std::uint32_t seed)
{
    int width = static_cast<int>(std::lround(static_cast<float>(height) * PageAspect));
    Bitmap page(width, height, Rgba8 {255, 255, 255, 255});
    cv::Mat mat = AsMat(page);
    float scale = static_cast<float>(height);
    // At least 2, so that the finer lines, drawn at thickness - 1, keep one pixel. A height of
    // 1240 gives 4.
    int thickness = std::max(2, height / 250);
    Dice dice(seed);
    DrawSurroundings(mat, figure, scale, thickness, dice);
    // Pieces behind the body first, so the page reads like the model.
    std::vector<const Part*> parts;
    for (const Part& part : figure.parts)
        parts.push_back(&part);
    // Stable, so pieces of equal depth keep the order the figure lists them in, and the later one
    // lies on top.
    std::stable_sort(parts.begin(), parts.end(), [](const Part* a, const Part* b) { return a->depth < b->depth; });
    for (const Part* part : parts) {
        std::vector<std::vector<cv::Point>> shape {Pixels(part->outline, scale)};
        // The white fill wipes out scenery and the lines of pieces further back before this
        // piece's own outline is drawn.
        cv::fillPoly(mat, shape, cv::Scalar(255, 255, 255, 255), cv::LINE_AA);
        cv::polylines(mat, shape, true, Ink, thickness + 1, cv::LINE_AA);
    }
    for (const Detail& detail : figure.details)
        Outline(mat, detail.points, scale, thickness, detail.closed);
    return page;
}

Bitmap ColourPage(const Bitmap& page, std::uint32_t seed)
{
    RgbaBuffer buffer(page.Width(), page.Height());
    buffer.pixels = page.Bytes();
    RgbaBuffer coloured = ColourInPage(buffer, seed);
    return Bitmap(coloured.width, coloured.height, std::move(coloured.pixels));
}

Bitmap Shrink(const Bitmap& image, int width, int height)
{
    Bitmap out(width, height);
    cv::Mat target = AsMat(out);
    // The target already has the wanted size and type, so resize writes into the pixels of out. A
    // mismatch would make OpenCV allocate new memory and leave out untouched.
    cv::resize(AsMat(image), target, target.size(), 0, 0, cv::INTER_AREA);
    return out;
}

} // namespace pagelift::themegen
