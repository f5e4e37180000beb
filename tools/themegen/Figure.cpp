/*
 * Draws five animals as flat outlines hung on a skeleton, each chosen by name through MakeFigure.
 * An animal's function fills three lists: bones, which name their parent by index; parts, which
 * are outlines tied to a bone by index; and details, which are tied to none here. Reordering the
 * bones therefore means renumbering parents and parts. Ellipse and Bar supply most of the
 * outlines. The y axis points down, so the ground has a larger y than the heads.
 */
#include "tools/themegen/Figure.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pagelift::themegen {

// Places the corners at even angles, turns each about the origin and then moves it to the centre.
// The first point is not repeated at the end. With radius (2, 1), no turn and 4 corners the
// offsets are (2, 0), (0, 1), (-2, 0) and (0, -1).
std::vector<glm::vec2> Ellipse(glm::vec2 centre, glm::vec2 radius, float turnDegrees, int corners)
{
    std::vector<glm::vec2> points;
    float turn = glm::radians(turnDegrees);
    for (int i = 0; i < corners; ++i) {
        float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(corners);
        glm::vec2 p {radius.x * std::cos(a), radius.y * std::sin(a)};
        points.push_back(centre + glm::vec2(p.x * std::cos(turn) - p.y * std::sin(turn), p.x * std::sin(turn) + p.y * std::cos(turn)));
    }
    return points;
}

// Two half circles of nine points each, joined into one outline that reaches half the width beyond
// both ends. From (0, 0) to (1, 0) with width 0.2 it runs (1, 0.1), (1.1, 0), (1, -0.1), then (0,
// -0.1), (-0.1, 0), (0, 0.1). The ends must differ, as a zero vector cannot be normalized.
std::vector<glm::vec2> Bar(glm::vec2 from, glm::vec2 to, float width)
{
    glm::vec2 along = glm::normalize(to - from);
    glm::vec2 side = glm::vec2(-along.y, along.x) * (width / 2.0f);
    // Rounded ends read better as paws and let the piece turn at its joint without a gap.
    std::vector<glm::vec2> points;
    for (int i = 0; i <= 8; ++i) {
        float a = std::numbers::pi_v<float> * static_cast<float>(i) / 8.0f;
        points.push_back(to + side * std::cos(a) + along * (width / 2.0f) * std::sin(a));
    }
    // Starts on the side where the first arc stopped, so the outline does not cross itself.
    for (int i = 0; i <= 8; ++i) {
        float a = std::numbers::pi_v<float> * static_cast<float>(i) / 8.0f;
        points.push_back(from - side * std::cos(a) - along * (width / 2.0f) * std::sin(a));
    }
    return points;
}

namespace {

// Appends four bones and their parts to a figure whose `body` bone already exists. The far pair
// comes first, shifted 0.05 to the left of the near pair.
void AddLegs(Figure& f, int body, float frontX, float backX, float top, float width, float swing)
{
    const char* names[] = {"leg_front_far", "leg_back_far", "leg_front", "leg_back"};
    float xs[] = {frontX - 0.05f, backX - 0.05f, frontX, backX};
    // Diagonal legs share a phase: far front with near back, far back with near front.
    float phases[] = {0.5f, 0.0f, 0.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        f.bones.push_back({names[i], body, {xs[i], top}, 0.0f, swing, phases[i]});
        // The bone was pushed just before, so the last index is its own. The bar stops half a
        // width above the ground because its rounded end adds that half again.
        f.parts.push_back({Bar({xs[i], top}, {xs[i], f.ground - width / 2}, width), static_cast<int>(f.bones.size() - 1), i < 2 ? -0.06f : 0.06f, 0.05f});
    }
}

Figure Dog()
{
    Figure f;
    f.name = "dog";
    // Indices: 0 root, 1 body, 2 head, 3 tail. AddLegs adds 4 to 7 behind them, so the numbers
    // used by the parts below stay valid.
    f.bones = {{"root", -1, {0.70f, f.ground}}, {"body", 0, {0.70f, 0.52f}, 0.0f, 2.0f, 0.0f}, {"head", 1, {0.92f, 0.45f}, 8.0f, 4.0f, 0.0f}, {"tail", 1, {0.46f, 0.47f}, 25.0f, 15.0f, 0.25f}};
    f.parts.push_back({Ellipse({0.70f, 0.53f}, {0.26f, 0.13f}), 1, 0.0f, 0.16f});
    f.parts.push_back({Ellipse({0.99f, 0.37f}, {0.10f, 0.095f}), 2, 0.01f, 0.14f});
    f.parts.push_back({Ellipse({1.09f, 0.41f}, {0.065f, 0.04f}), 2, 0.02f, 0.10f});
    f.parts.push_back({Ellipse({0.95f, 0.33f}, {0.035f, 0.075f}, -15.0f), 2, 0.09f, 0.03f});
    f.parts.push_back({Bar({0.47f, 0.47f}, {0.34f, 0.33f}, 0.035f), 3, -0.02f, 0.04f});
    AddLegs(f, 1, 0.89f, 0.54f, 0.58f, 0.055f, 22.0f);
    f.details.push_back({Ellipse({1.02f, 0.34f}, {0.012f, 0.012f}, 0.0f, 12)});
    f.details.push_back({Ellipse({1.145f, 0.40f}, {0.014f, 0.011f}, 0.0f, 12)});
    f.details.push_back({Ellipse({0.62f, 0.50f}, {0.06f, 0.04f}, 10.0f, 20)});
    return f;
}

Figure Cat()
{
    Figure f;
    f.name = "cat";
    f.bones = {{"root", -1, {0.70f, f.ground}}, {"body", 0, {0.70f, 0.55f}, 0.0f, 2.0f, 0.0f}, {"head", 1, {0.91f, 0.46f}, 6.0f, 3.0f, 0.1f}, {"tail", 1, {0.47f, 0.50f}, 18.0f, 10.0f, 0.3f}};
    f.parts.push_back({Ellipse({0.70f, 0.56f}, {0.24f, 0.11f}), 1, 0.0f, 0.14f});
    f.parts.push_back({Ellipse({0.97f, 0.39f}, {0.09f, 0.085f}), 2, 0.01f, 0.13f});
    f.parts.push_back({{{0.91f, 0.34f}, {0.93f, 0.23f}, {0.97f, 0.32f}}, 2, 0.02f, 0.04f});
    f.parts.push_back({{{0.99f, 0.32f}, {1.04f, 0.23f}, {1.05f, 0.35f}}, 2, 0.02f, 0.04f});
    f.parts.push_back({Bar({0.47f, 0.52f}, {0.36f, 0.30f}, 0.03f), 3, -0.02f, 0.035f});
    AddLegs(f, 1, 0.86f, 0.55f, 0.60f, 0.045f, 20.0f);
    f.details.push_back({Ellipse({0.99f, 0.37f}, {0.010f, 0.018f}, 0.0f, 12)});
    f.details.push_back({{{1.03f, 0.42f}, {1.10f, 0.40f}}, false});
    f.details.push_back({{{1.03f, 0.44f}, {1.10f, 0.45f}}, false});
    // Three bent strokes; the first runs (0.58, 0.46), (0.61, 0.52), (0.58, 0.58).
    for (float x : {0.58f, 0.68f, 0.78f})
        f.details.push_back({{{x, 0.46f}, {x + 0.03f, 0.52f}, {x, 0.58f}}, false});
    return f;
}

Figure SeaTurtle()
{
    Figure f;
    f.name = "sea turtle";
    // Must be set before the bones, because the root takes its y from it.
    f.ground = 0.80f;
    f.bounce = 0.015f;
    // The flippers are bones 3 to 6, the far pair first, and share phases diagonally as the legs
    // from AddLegs do.
    f.bones = {{"root", -1, {0.70f, f.ground}}, {"body", 0, {0.70f, 0.52f}, 1.5f, 3.0f, 0.0f}, {"head", 1, {0.97f, 0.52f}, 7.0f, 5.0f, 0.2f},
        {"flipper_front_far", 1, {0.86f, 0.60f}, 6.0f, 30.0f, 0.5f}, {"flipper_back_far", 1, {0.50f, 0.60f}, 4.0f, 20.0f, 0.0f},
        {"flipper_front", 1, {0.90f, 0.62f}, 6.0f, 30.0f, 0.0f}, {"flipper_back", 1, {0.54f, 0.62f}, 4.0f, 20.0f, 0.5f}};
    f.parts.push_back({Ellipse({0.70f, 0.50f}, {0.30f, 0.15f}), 1, 0.0f, 0.18f});
    f.parts.push_back({Ellipse({1.05f, 0.50f}, {0.085f, 0.065f}, 8.0f), 2, 0.0f, 0.10f});
    f.parts.push_back({Ellipse({0.83f, 0.68f}, {0.12f, 0.035f}, 35.0f), 3, -0.06f, 0.04f});
    f.parts.push_back({Ellipse({0.47f, 0.66f}, {0.08f, 0.03f}, -30.0f), 4, -0.06f, 0.04f});
    f.parts.push_back({Ellipse({0.93f, 0.70f}, {0.12f, 0.035f}, 35.0f), 5, 0.08f, 0.04f});
    f.parts.push_back({Ellipse({0.51f, 0.68f}, {0.08f, 0.03f}, -30.0f), 6, 0.08f, 0.04f});
    f.details.push_back({Ellipse({0.70f, 0.49f}, {0.20f, 0.09f})});
    // Six corners make hexagons. Their centres are 0.14 apart and each reaches 0.05 to either
    // side, which leaves gaps of 0.04.
    for (float x : {0.56f, 0.70f, 0.84f})
        f.details.push_back({Ellipse({x, 0.49f}, {0.05f, 0.05f}, 0.0f, 6)});
    f.details.push_back({Ellipse({1.09f, 0.48f}, {0.011f, 0.011f}, 0.0f, 12)});
    return f;
}

Figure Rabbit()
{
    Figure f;
    f.name = "rabbit";
    f.bounce = 0.06f;
    // The ears hang from the head, bone 2, rather than from the body, so the head is the parent
    // whose movement they build on.
    f.bones = {{"root", -1, {0.68f, f.ground}}, {"body", 0, {0.66f, 0.62f}, 2.0f, 6.0f, 0.0f}, {"head", 1, {0.84f, 0.50f}, 6.0f, 4.0f, 0.0f},
        {"ears", 2, {0.90f, 0.32f}, 12.0f, 18.0f, 0.25f}, {"leg_front", 1, {0.84f, 0.74f}, 0.0f, 25.0f, 0.5f}, {"leg_back", 1, {0.55f, 0.70f}, 0.0f, 30.0f, 0.0f}};
    f.parts.push_back({Ellipse({0.64f, 0.63f}, {0.20f, 0.15f}), 1, 0.0f, 0.18f});
    f.parts.push_back({Ellipse({0.90f, 0.43f}, {0.09f, 0.08f}), 2, 0.01f, 0.14f});
    f.parts.push_back({Ellipse({0.87f, 0.22f}, {0.03f, 0.11f}, -10.0f), 3, -0.03f, 0.03f});
    f.parts.push_back({Ellipse({0.93f, 0.21f}, {0.03f, 0.11f}, 8.0f), 3, 0.04f, 0.03f});
    f.parts.push_back({Bar({0.84f, 0.74f}, {0.86f, f.ground - 0.02f}, 0.045f), 4, 0.07f, 0.04f});
    f.parts.push_back({Ellipse({0.57f, 0.80f}, {0.11f, 0.045f}), 5, 0.08f, 0.05f});
    f.parts.push_back({Ellipse({0.44f, 0.57f}, {0.045f, 0.045f}), 1, -0.03f, 0.06f});
    f.details.push_back({Ellipse({0.93f, 0.41f}, {0.012f, 0.014f}, 0.0f, 12)});
    f.details.push_back({Ellipse({0.985f, 0.45f}, {0.01f, 0.008f}, 0.0f, 10)});
    return f;
}

Figure Duck()
{
    Figure f;
    f.name = "duck";
    // Both legs hang from the root, not the body, unlike those of the other animals.
    f.bones = {{"root", -1, {0.70f, f.ground}}, {"body", 0, {0.68f, 0.58f}, 3.0f, 5.0f, 0.0f}, {"head", 1, {0.86f, 0.44f}, 8.0f, 10.0f, 0.0f},
        {"wing", 1, {0.74f, 0.52f}, 6.0f, 25.0f, 0.25f}, {"leg_front", 0, {0.74f, 0.70f}, 0.0f, 25.0f, 0.0f}, {"leg_back", 0, {0.62f, 0.70f}, 0.0f, 25.0f, 0.5f}};
    f.parts.push_back({Ellipse({0.68f, 0.58f}, {0.22f, 0.12f}, -5.0f), 1, 0.0f, 0.16f});
    f.parts.push_back({Ellipse({0.90f, 0.36f}, {0.08f, 0.075f}), 2, 0.01f, 0.12f});
    f.parts.push_back({{{0.96f, 0.36f}, {1.07f, 0.38f}, {0.96f, 0.41f}}, 2, 0.02f, 0.04f});
    f.parts.push_back({Ellipse({0.66f, 0.55f}, {0.12f, 0.055f}, -12.0f), 3, 0.09f, 0.03f});
    for (int i = 0; i < 2; ++i) {
        // The first turn is the back leg, bone 5, with a negative offset; the second is the front
        // leg, bone 4, with a positive one.
        float x = i == 0 ? 0.62f : 0.74f;
        // The rounded end reaches 0.0125 past the bar's end, stopping 0.0075 above the ground; the
        // triangle below goes down to it.
        std::vector<glm::vec2> leg = Bar({x, 0.68f}, {x, f.ground - 0.02f}, 0.025f);
        f.parts.push_back({leg, i == 0 ? 5 : 4, i == 0 ? -0.05f : 0.05f, 0.03f});
        f.parts.push_back({{{x - 0.02f, f.ground - 0.03f}, {x + 0.06f, f.ground - 0.005f}, {x - 0.02f, f.ground}}, i == 0 ? 5 : 4, i == 0 ? -0.05f : 0.05f, 0.03f});
    }
    f.details.push_back({Ellipse({0.92f, 0.34f}, {0.011f, 0.011f}, 0.0f, 12)});
    return f;
}

} // namespace

// Names must match exactly, including case and the space in "sea turtle". Anything else, an empty
// name too, throws instead of giving a blank figure.
Figure MakeFigure(const std::string& name)
{
    if (name == "dog")
        return Dog();
    if (name == "cat")
        return Cat();
    if (name == "sea turtle")
        return SeaTurtle();
    if (name == "rabbit")
        return Rabbit();
    if (name == "duck")
        return Duck();
    throw std::invalid_argument("no figure named " + name);
}

} // namespace pagelift::themegen
