/*
 * Checks where rectangles end up: by anchors, under scaled and turned parents, on screens of
 * different shapes and inside list layouts. Expected positions are in canvas units with the origin
 * at the bottom left and y growing upwards, and the root canvas measures 1920 by 1080. Most cases
 * build elements, read back their corners through CanvasBounds and compare them with Near. The
 * list case must run UpdateLayout before reading, since the layout groups place and size the items
 * there.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

#include <glm/gtc/epsilon.hpp>

namespace pagelift {
namespace {

using test::UiTest;

::testing::AssertionResult Near(glm::vec2 actual, glm::vec2 expected)
{
    // Both axes must agree to within 0.01 units, which absorbs rounding in the matrix arithmetic.
    if (glm::all(glm::epsilonEqual(actual, expected, 0.01f)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

struct Bounds {
    glm::vec2 min, max;
};

Bounds CanvasBounds(GameObject* object)
{
    glm::vec2 corners[4];
    object->GetComponent<RectTransform>()->CanvasCorners(corners);
    // Corners 0 and 2 are opposite, which is enough for upright boxes. For a square turned by 45
    // degrees they would lie on one line and the box would come out with no width.
    return {glm::min(corners[0], corners[2]), glm::max(corners[0], corners[2])};
}

TEST_F(UiTest, RectTransformPlacesByAnchorsPivotPositionAndSize)
{
    // The size is added to the span between the anchors, and the pivot is the point that the
    // position moves. For the centred case the pivot is at (960 + 100, 540 - 50) = (1060, 490), so
    // 200 by 100 reaches from (960, 440) to (1160, 540). For the bottom bar the width is 1920 - 40
    // = 1880, from 20 to 1900.
    const struct {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        glm::vec2 min, max;
    } cases[] = {
        {"full screen from the top-left", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1920, 1080}, {0, 0}, {1920, 1080}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {960, 440}, {1160, 540}},
        {"stretched, inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {1910, 1070}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 80}, {20, 20}, {1900, 100}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {1860, 1040}, {1910, 1070}},
    };
    for (const auto& c : cases) {
        GameObject* object = UiFactory::CreateElement(c.name, Root());
        auto* rect = object->GetComponent<RectTransform>();
        rect->anchorMin = c.anchorMin;
        rect->anchorMax = c.anchorMax;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.position;
        rect->sizeDelta = c.size;
        const Bounds b = CanvasBounds(object);
        EXPECT_TRUE(Near(b.min, c.min)) << c.name;
        EXPECT_TRUE(Near(b.max, c.max)) << c.name;
    }
}

TEST_F(UiTest, ChildrenFollowTheirParentsScaleAndRotation)
{
    GameObject* parent = UiFactory::CreateElement("Parent", Root(), {200, 200});
    auto* parentRect = parent->GetComponent<RectTransform>();
    parentRect->SetLocalEulerAngles({0, 0, 90});
    parentRect->SetLocalScale({2, 2, 1});
    GameObject* child = UiFactory::CreateElement("Child", parent, {10, 10});
    child->GetComponent<RectTransform>()->anchoredPosition = {50, 0};

    const auto* rect = child->GetComponent<RectTransform>();
    const glm::vec2 centre = glm::vec2(rect->LocalToCanvas() * glm::vec4(0, 0, 0, 1));
    // 50 units right, doubled, then turned a quarter anticlockwise: 100 up.
    EXPECT_TRUE(Near(centre, {960, 640}));
    glm::vec2 local;
    // The way back undoes the same steps: 110 above the parent's centre turns into 110 to the
    // right, halves to 55, and less the child's offset of 50 leaves 5.
    ASSERT_TRUE(rect->CanvasToLocal({960, 650}, local));
    EXPECT_TRUE(Near(local, {5, 0}));
}

TEST_F(UiTest, CanvasScalesTheReferenceLayoutToTheScreen)
{
    // Match 0 follows the width, 1 the height, and 0.5 blends the two ratios by multiplying, not
    // averaging. On 1080 by 1920 the ratios are 0.5625 and 1.7778; the root of their product is 1,
    // where a plain average would give 1.17. On 2560 by 1080 with match 0 the scale is 4/3, and
    // the canvas height 1080 / (4/3) = 810.
    const struct {
        int width, height;
        float match;
        float scale;
        glm::vec2 size;
    } cases[] = {
        {1920, 1080, 0.5f, 1.0f, {1920, 1080}},
        {1280, 720, 0.5f, 2.0f / 3.0f, {1920, 1080}},
        {1080, 1920, 0.5f, 1.0f, {1080, 1920}},
        {2560, 1080, 0.0f, 4.0f / 3.0f, {1920, 810}},
        {2560, 1080, 1.0f, 1.0f, {2560, 1080}},
    };
    for (const auto& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        canvas->Fit(c.width, c.height);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4) << c.width << "x" << c.height;
        EXPECT_TRUE(Near(canvas->Size(), c.size)) << c.width << "x" << c.height;
        // The canvas origin is the bottom left and the screen's is the top left, so y flips:
        // canvas (0, 0) lies at the screen's full height.
        EXPECT_TRUE(Near(canvas->CanvasToScreen({0, 0}), {0, float(c.height)}));
        EXPECT_TRUE(Near(canvas->ScreenToCanvas({0, 0}), {0, c.size.y}));
    }
}

TEST_F(UiTest, ListLayoutsPlaceItemsAndFitTheirContent)
{
    ScrollRect* vertical = UiFactory::CreateScrollList("Vertical", Root(), UiFactory::ListLayout::Vertical, {300, 200});
    PlaceAt(&vertical->GetGameObject(), {400, 500}, {300, 200});
    auto* group = vertical->content->GetGameObject().GetComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding.top = 5;
    // The rows ask for a width of 50, but the layout is expected to stretch them to the view's
    // 300.
    for (int i = 0; i < 5; ++i)
        UiFactory::CreateElement("Row" + std::to_string(i), &vertical->content->GetGameObject(), {50, 60});

    ScrollRect* grid = UiFactory::CreateScrollList("Grid", Root(), UiFactory::ListLayout::Grid, {330, 300});
    PlaceAt(&grid->GetGameObject(), {1200, 500}, {330, 300});
    auto* cells = grid->content->GetGameObject().GetComponent<GridLayoutGroup>();
    cells->cellSize = {100, 100};
    cells->cellSpacing = {10, 10};
    // The cells are created 1 by 1 so that their final size can come only from cellSize.
    for (int i = 0; i < 7; ++i)
        UiFactory::CreateElement("Cell" + std::to_string(i), &grid->content->GetGameObject(), {1, 1});

    ScrollRect* row = UiFactory::CreateScrollList("Row", Root(), UiFactory::ListLayout::Horizontal, {500, 80});
    PlaceAt(&row->GetGameObject(), {900, 100}, {500, 80});
    row->content->GetGameObject().GetComponent<HorizontalLayoutGroup>()->spacing = 20;
    for (int i = 0; i < 3; ++i)
        UiFactory::CreateElement("Item" + std::to_string(i), &row->content->GetGameObject(), {100.0f + 50.0f * i, 10});
    // All three lists are laid out in one pass; until then the items are not in their places.
    canvas->UpdateLayout();

    // Vertical: rows of the view's width from the top, content as tall as they need.
    EXPECT_FLOAT_EQ(vertical->content->GetRect().Size().y, 5 + 5 * 60 + 4 * 10);
    const Bounds view = CanvasBounds(&vertical->GetGameObject());
    const Bounds third = CanvasBounds(GameObject::Find("Row2"));
    // Two rows with their gaps take 2 * 70, so after the padding the third row's top is 145 below
    // the view's top.
    EXPECT_TRUE(Near(third.max, {view.max.x, view.max.y - 5 - 2 * 70}));
    EXPECT_TRUE(Near(third.min, {view.min.x, view.max.y - 5 - 2 * 70 - 60}));

    // Grid: three columns fit in 330 units; the fourth cell starts row two.
    const Bounds gridView = CanvasBounds(&grid->GetGameObject());
    const Bounds fourth = CanvasBounds(GameObject::Find("Cell3"));
    // Three columns need 3 * 100 + 2 * 10 = 320 and a fourth would need 430. The fourth cell
    // therefore starts at the left edge, and its bottom is 100 + 10 + 100 = 210 below the top.
    EXPECT_TRUE(Near(fourth.min, {gridView.min.x, gridView.max.y - 210}));
    // Seven cells in three columns need three rows, the last one partly filled: 320 in height.
    EXPECT_FLOAT_EQ(grid->content->GetRect().Size().y, 3 * 100 + 2 * 10);

    // Horizontal: items keep their widths, side by side; height follows the view.
    const Bounds last = CanvasBounds(GameObject::Find("Item2"));
    const Bounds rowView = CanvasBounds(&row->GetGameObject());
    // The first two items and their gaps put the third 100 + 20 + 150 + 20 = 290 from the left.
    EXPECT_TRUE(Near(last.min, {rowView.min.x + 100 + 20 + 150 + 20, rowView.min.y}));
    // The item was created 10 high and takes the view's 80 instead.
    EXPECT_FLOAT_EQ(last.max.y - last.min.y, 80);
    EXPECT_FLOAT_EQ(row->content->GetRect().Size().x, 100 + 150 + 200 + 2 * 20);
}

} // namespace
} // namespace pagelift
